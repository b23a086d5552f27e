/*
 * Supplies a widget that needs no settings: its provider answers straight away with entries dated
 * from the foundation clock, and its view draws a checker picture beside the entry's number.
 * body() joins the two in one configuration, through which the provider's entries reach
 * counterView.
 */
#include "CounterWidget.h"

#include "foundation/Clock.h"
#include "imaging/Image.h"
#include "views/Elements.h"
#include "widgets/SystemVersion.h"

CounterEntry CounterProvider::placeholder(const widgets::Context&) const {
  return CounterEntry{foundation::Clock::now(), 0};
}

void CounterProvider::getSnapshot(const widgets::Context&, std::function<void(CounterEntry)> completion) const {
  completion(CounterEntry{foundation::Clock::now(), 0});
}

void CounterProvider::getTimeline(const widgets::Context&,
                                  std::function<void(widgets::Timeline<CounterEntry>)> completion) const {
  foundation::Date now = foundation::Clock::now();
  std::vector<CounterEntry> entries;
  // The clock is read once, so the entries lie exactly 60 seconds apart: index 3 is dated 180
  // seconds after now.
  for (int i = 0; i < 5; ++i) entries.push_back(CounterEntry{now.addingSeconds(60.0 * i), i});
  completion(widgets::Timeline<CounterEntry>(std::move(entries), widgets::TimelineReloadPolicy::atEnd()));
}

namespace {

// A 4 x 4 checker made in code, standing for a photo.
imaging::Image checker() {
  auto pixels = std::make_shared<imaging::PixelBuffer>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = pixels->row(y) + x * 4;
      // Neighbouring pixels differ in x + y by one, so they alternate between 40 and 230. Blue
      // runs the other way, 215 and 25, and alpha stays opaque.
      std::uint8_t v = (x + y) % 2 ? 230 : 40;
      p[0] = v, p[1] = 120, p[2] = 255 - v, p[3] = 255;
    }
  return imaging::UIImage::withPixels(pixels, 1);
}

views::AnyView counterView(const CounterEntry& entry) {
  using namespace views;
  return HStack(VerticalAlignment::center, 6,
                {Image(checker()).resizable().frame(24.0, 24.0),
                 Text("Minute " + std::to_string(entry.index)).font(Font::system(13, FontWeight::semibold))});
}

}  // namespace

widgets::WidgetConfiguration CounterWidget::body() const {
  auto configuration =
      widgets::StaticConfiguration(kind, CounterProvider(), counterView)
          .configurationDisplayName("Counter")
          .description("Counts the minutes")
          .supportedFamilies({widgets::WidgetFamily::accessoryRectangular, widgets::WidgetFamily::accessoryInline,
                              widgets::WidgetFamily::systemSmall});
  // The version is read when body() runs, so it has to be set before the configuration is built.
  if (widgets::systemVersionAtLeast(17)) configuration = configuration.contentMarginsDisabled();
  return configuration;
}
