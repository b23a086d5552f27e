// What the host draws around a widget's content: a photo drawn edge to edge fills the widget
// on hosts that add no content margins.
#include "Drawing.h"

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "views/Elements.h"
#include "widgets/SystemVersion.h"

namespace {

struct DatedEntry {
  foundation::Date date;
};
struct OneEntryProvider {
  using Entry = DatedEntry;
  Entry placeholder(const widgets::Context&) const { return {foundation::Clock::now()}; }
  void getSnapshot(const widgets::Context&, std::function<void(Entry)> completion) const {
    completion({foundation::Clock::now()});
  }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)> completion) const {
    completion(widgets::Timeline<Entry>({{foundation::Clock::now()}}, widgets::TimelineReloadPolicy::atEnd()));
  }
};

TEST(Drawing, AFullBleedPictureReachesTheEdgeUnlessTheHostAddsMargins) {
  const auto red = views::Color::rgba(1, 0, 0, 1);
  auto widget = widgets::StaticConfiguration("Photo", OneEntryProvider(),
                                             [red](const DatedEntry&) { return views::ColorFill(red); });
  auto timeline = widget.definition().timeline(nullptr, {});
  ASSERT_EQ(timeline.entries.size(), 1u);
  struct Case {
    int version;
    bool reachesEdge;
  };
  for (Case c : {Case{15, true}, Case{16, true}, Case{17, false}}) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(widgets::setSystemVersion(c.version).ok());
    auto drawn = widgethost::drawEntry(widget, timeline.entries[0], {widgets::WidgetFamily::systemSmall, 1});
    ASSERT_TRUE(drawn.image && !drawn.image->isEmpty());
    // 4 points in from the left edge, half way down: inside any margin, outside the corners.
    const std::uint8_t* pixel = drawn.image->pixels()->row(drawn.image->pixelHeight() / 2) + 4 * 4;
    EXPECT_EQ(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0, c.reachesEdge)
        << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
  }
  ASSERT_TRUE(widgets::setSystemVersion(widgets::kDefaultSystemVersion).ok());
}

}  // namespace
