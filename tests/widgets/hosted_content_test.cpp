// How the host lays out a widget's content per family: content margins by system version,
// and the inline family's one line.
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "views/Elements.h"
#include "views/Layout.h"
#include "widgets/HostedContent.h"
#include "widgets/SystemVersion.h"
#include "widgets/detail/HostedContent.h"

namespace {

using widgets::WidgetFamily;

// The provider below completes with brace-initialised entries such as {now}, so the date has to
// stay the first member.
struct Entry {
  foundation::Date date;
};
// Completes both requests before returning, with a single entry dated now. The tests here hand
// their own content to hostedContent(), so what these entries draw is not what they check.
struct OneEntryProvider {
  using Entry = ::Entry;
  Entry placeholder(const widgets::Context&) const { return {foundation::Clock::now()}; }
  void getSnapshot(const widgets::Context&, std::function<void(Entry)> completion) const {
    completion({foundation::Clock::now()});
  }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)> completion) const {
    completion(widgets::Timeline<Entry>({{foundation::Clock::now()}}, widgets::TimelineReloadPolicy::atEnd()));
  }
};

// Builds the configuration whose margin setting is the one thing the tests vary.
// contentMarginsDisabled() returns the changed configuration, so the result has to be used;
// calling it on `base` alone would not pass the setting on.
widgets::WidgetConfiguration widget(bool marginsDisabled) {
  auto base = widgets::StaticConfiguration("W", OneEntryProvider(), [](const Entry&) { return views::EmptyView(); });
  return marginsDisabled ? base.contentMarginsDisabled() : base;
}

class HostedContent : public ::testing::Test {
 protected:
  // The system version is set for the whole process, not for one widget. Without this reset the
  // version of the last margin case would carry over into the next test.
  void TearDown() override { ASSERT_TRUE(widgets::setSystemVersion(widgets::kDefaultSystemVersion).ok()); }
};

// Checks the same rule twice: the host's decision as a bool, then its effect on a layout. For
// version 17, systemSmall and margins not disabled the fill starts at x = kDefaultPadding; for
// version 16 it starts at 0.
TEST_F(HostedContent, MarginsOnlyOnSystemFamiliesOfVersionSeventeenOnUnlessDisabled) {
  struct Case {
    int version;
    bool disabled;
    WidgetFamily family;
    bool margins;
  };
  // The cases put 16 and 17 on either side of the change, then keep 17 and switch off one
  // condition at a time: margins disabled, or a family that is not a system one.
  for (Case c : {Case{15, false, WidgetFamily::systemSmall, false}, Case{16, false, WidgetFamily::systemLarge, false},
                 Case{17, false, WidgetFamily::systemSmall, true}, Case{18, false, WidgetFamily::systemMedium, true},
                 Case{17, true, WidgetFamily::systemSmall, false}, Case{16, true, WidgetFamily::systemSmall, false},
                 Case{17, false, WidgetFamily::accessoryRectangular, false},
                 Case{17, false, WidgetFamily::accessoryInline, false}}) {
    // Neither call below takes the version as an argument, so it must be set before both of them.
    ASSERT_TRUE(widgets::setSystemVersion(c.version).ok());
    SCOPED_TRACE(std::to_string(c.version) + " " + std::string(widgets::familyName(c.family)) +
                 (c.disabled ? " disabled" : ""));
    EXPECT_EQ(widgets::detail::hostAddsContentMargins(widget(c.disabled), c.family), c.margins);
    if (c.family == WidgetFamily::accessoryInline) continue;  // a fill has no place on the one line
    // A full-bleed fill reaches the widget's edge exactly when no margin is added.
    auto laid = views::layout(
        widgets::hostedContent(widget(c.disabled), c.family, views::ColorFill(views::Color::white()).id("fill")),
        widgets::metrics(c.family).size);
    // Stops the test when the fill was not laid out, since the next line dereferences the frame.
    ASSERT_TRUE(laid.frame("fill"));
    EXPECT_EQ(laid.frame("fill")->x, c.margins ? views::kDefaultPadding : 0.0);
  }
}

// Two columns of icon over count with a divider between, as a lock-screen widget draws its
// counts, with a container background (not content) and a link for the whole widget.
views::AnyView countsTree() {
  using namespace views;
  // One column: an 18 x 18 icon, a gap 4 high and the count in bold. The id carries the count, so
  // the two columns have different ids.
  auto column = [](const std::string& symbol, const std::string& count) {
    return VStack(HorizontalAlignment::center, std::nullopt,
                  {Image::system(symbol).resizable().frame(18, 18), Spacer().frame(std::nullopt, 4.0),
                   Text(count).font(Font::system(16, FontWeight::bold)).id("count " + count)});
  };
  // In tree order the texts are 1234, 56 and the background's own. The inline test relies on 1234
  // coming first, and the last test on all three being there.
  return HStack({column("photo.fill", "1234"), Divider(), column("play.rectangle.fill", "56")})
      .containerBackground(ContainerBackgroundPlacement::widget, Alignment::center(), Text("background"))
      .widgetURL("app://counts");
}

// The laid-out elements whose kind starts with `kind` ("Image" also finds "Image(system)").
std::vector<const views::Element*> elementsOfKind(const views::LayoutResult& laid, std::string_view kind) {
  // The pointers refer to elements inside `laid`, so they are valid only while that result lives
  // and its list is not changed.
  std::vector<const views::Element*> found;
  for (const auto& element : laid.elements)
    if (element.kind.substr(0, kind.size()) == kind) found.push_back(&element);
  return found;
}

// Three trees of different shape must each come down to one text of one line, with at most one
// image before it, and that line must fit the strip's height.
TEST_F(HostedContent, InlineShowsTheFirstImageAndTextOnOneLineWithinTheStrip) {
  // Used both as the size to lay out in and as the limit the frames are checked against.
  const imaging::Size strip = widgets::metrics(WidgetFamily::accessoryInline).size;
  struct Case {
    const char* name;
    views::AnyView content;
    std::string text;
    bool image;
    std::optional<std::string> url;
  };
  using namespace views;
  // The expected values show what "first" means: 1234 and not 56 from the two columns, "row 0"
  // from three repeated rows, and a single image even where a logo stands in the tree ahead of the
  // label.
  std::vector<Case> cases = {
      {"counts", countsTree(), "1234", true, "app://counts"},
      {"label with an empty icon, after a logo",
       HStack({Image("logo").resizable().frame(42, 42), Divider(),
               Label("Allow access to your camera roll to see your photos here", "")}),
       "Allow access to your camera roll to see your photos here", true, std::nullopt},
      {"text only, in a repeated body", ForEach(0, 3, [](int i) { return Text("row " + std::to_string(i)); }), "row 0",
       false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto laid = layout(widgets::hostedContent(widget(false), WidgetFamily::accessoryInline, c.content), strip);
    // A failed layout ends the test here, with its message, before its elements are looked at.
    ASSERT_FALSE(laid.error) << *laid.error;
    auto texts = elementsOfKind(laid, "Text");
    // Must hold before texts[0] is read below. It also shows that the second count and the
    // background text were dropped.
    ASSERT_EQ(texts.size(), 1u) << laid.dump();
    EXPECT_EQ(texts[0]->text, c.text);
    EXPECT_EQ(texts[0]->textLines, 1);
    auto images = elementsOfKind(laid, "Image");
    EXPECT_EQ(images.size(), c.image ? 1u : 0u) << laid.dump();
    std::vector<const Element*> drawn = texts;
    drawn.insert(drawn.end(), images.begin(), images.end());
    // Text and image are held to the same bound: the top at 0 or lower down, the bottom no further
    // than the strip's height.
    for (const Element* element : drawn) {
      EXPECT_GE(element->frame.y, 0) << laid.dump();
      EXPECT_LE(element->frame.y + element->frame.height, strip.height) << laid.dump();
    }
    if (c.image) {
      EXPECT_LT(images[0]->frame.x, texts[0]->frame.x) << "the image leads the line";
    }
    // The link belongs to the widget and not to a drawn element, so it must survive the reduction
    // to one line. A tree that sets none must give none.
    EXPECT_EQ(laid.widgetURL, c.url);
  }
}

// Counterpart of the inline test: the tree that is cut down to a single text there keeps its three
// texts in the rectangular family.
TEST_F(HostedContent, OtherFamiliesKeepTheWholeTree) {
  auto laid = views::layout(widgets::hostedContent(widget(true), WidgetFamily::accessoryRectangular, countsTree()),
                            widgets::metrics(WidgetFamily::accessoryRectangular).size);
  EXPECT_EQ(elementsOfKind(laid, "Text").size(), 3u) << laid.dump();  // both counts and the background
}

}  // namespace
