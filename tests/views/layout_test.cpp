// Layout rules the widget views rely on, checked on small trees with exact frames.
#include "views/Layout.h"

#include <gtest/gtest.h>

#include "views/Elements.h"

namespace views {
namespace {

using imaging::Rect;

// A solid image of w x h points at scale 1.
imaging::Image solid(int w, int h) {
  // Filling the whole byte buffer with 255 sets the colour channels and alpha alike, so the image
  // is opaque white. At scale 1 a pixel is one point, so the image's own size in points is w x h.
  auto pixels = std::make_shared<imaging::PixelBuffer>(w, h);
  std::fill(pixels->bytes.begin(), pixels->bytes.end(), 255);
  return imaging::UIImage::withPixels(pixels, 1.0);
}

// Looks up an element by id without ending the test when it is missing: the failure is recorded
// together with a dump of the tree, and execution goes on.
Rect frameOf(const LayoutResult& r, std::string_view id) {
  auto f = r.frame(id);
  EXPECT_TRUE(f.has_value()) << "no element #" << id << "\n" << r.dump();
  // The fallback rectangle has a negative size, so a missing element also fails the exact
  // comparisons that follow instead of reading an empty optional.
  return f.value_or(Rect{-1, -1, -1, -1});
}

TEST(Layout, FlexibleFrameWithInfiniteMaximumFillsItsProposal) {
  // The last size is far narrower than it is tall: with a minimum of 0 the frame must still come
  // out 1 point wide, not grow to hold its text.
  for (imaging::Size size : {imaging::Size{170, 170}, imaging::Size{364, 170}, imaging::Size{1, 500}}) {
    auto view = Text("hi")
                    .frame({.minWidth = 0,
                            .idealWidth = infinity,
                            .maxWidth = infinity,
                            .minHeight = 0,
                            .idealHeight = infinity,
                            .maxHeight = infinity})
                    .id("frame");
    LayoutResult r = layout(view, size);
    EXPECT_EQ(frameOf(r, "frame"), (Rect{0, 0, size.width, size.height}));
  }
}

TEST(Layout, CornerLogoSitsTopTrailingInsideItsPadding) {
  // A 44 x 44 frame aligned top trailing in the widget; the image inside is inset by the
  // default padding on its top and trailing edges.
  auto logo = Image(solid(10, 10))
                  .resizable()
                  .id("logo")
                  .padding(Edge::top | Edge::trailing)
                  .frame({.minWidth = 0,
                          .idealWidth = 44,
                          .maxWidth = 44,
                          .minHeight = 0,
                          .idealHeight = 44,
                          .maxHeight = 44,
                          .alignment = Alignment::topTrailing()})
                  .id("frame");
  // The logo's frame is capped at 44, so top trailing alignment puts it at x = 364 - 44 = 320,
  // while the colour fill takes the whole 364 x 170 behind it.
  auto root = ZStack(Alignment::topTrailing(), {ColorFill(Color::gray()).id("photo"), logo});
  LayoutResult r = layout(root, {364, 170});
  EXPECT_EQ(frameOf(r, "photo"), (Rect{0, 0, 364, 170}));
  EXPECT_EQ(frameOf(r, "frame"), (Rect{320, 0, 44, 44}));
  // The padding lies inside the 44-point frame. It moves the logo down by pad at the top and takes
  // pad off its width at the trailing side, so the logo keeps x = 320.
  const double pad = kDefaultPadding;
  EXPECT_EQ(frameOf(r, "logo"), (Rect{320, pad, 44 - pad, 44 - pad}));
}

TEST(Layout, HeaderTitleIsLaidOutAtFiftyInsideABarOfFortyTwo) {
  auto title = Text("Selected Filters")
                   .font(Font::custom("AvenirNext-Bold", 16))
                   .padding(Edge::top | Edge::leading)
                   .padding(Edge::bottom, 4)
                   .lineLimit(3)
                   .minimumScaleFactor(0.4)
                   .frame({.minWidth = 0,
                           .idealWidth = infinity,
                           .maxWidth = infinity,
                           .minHeight = 50,
                           .idealHeight = 50,
                           .maxHeight = 50,
                           .alignment = Alignment::leading()})
                   .id("title");
  // The asset does not exist, yet the column must still be 42 wide: the width comes from the frame
  // around the image, not from the image.
  auto logo = Image("no such asset")
                  .resizable()
                  .aspectRatio(std::nullopt, ContentMode::fit)
                  .padding(Edge::trailing)
                  .frame({.minWidth = 0,
                          .idealWidth = 42,
                          .maxWidth = 42,
                          .minHeight = 0,
                          .idealHeight = 42,
                          .maxHeight = 42,
                          .alignment = Alignment::trailing()})
                  .id("logo");
  // Equal minimum and maximum heights pin the bar at 42 whatever its content needs, and the top
  // padding leaves 38 of that for the row. The argument to clipped selects antialiasing; the clip
  // changes what is drawn, not the frames checked below.
  auto bar = HStack(VerticalAlignment::center, std::nullopt, {title, logo})
                 .padding(Edge::top, 4)
                 .frame({.minWidth = 0,
                         .idealWidth = infinity,
                         .maxWidth = infinity,
                         .minHeight = 42,
                         .idealHeight = 42,
                         .maxHeight = 42,
                         .alignment = Alignment::leading()})
                 .background(Color::tertiarySystemGroupedBackgroundColor())
                 .clipped(false)
                 .id("bar");
  // The spacer takes the height left under the bar, and with a spacing of 0 the bar starts at y =
  // 0.
  auto root = VStack(HorizontalAlignment::center, 0, {bar, Spacer()})
                  .frame({.minWidth = 0,
                          .idealWidth = infinity,
                          .maxWidth = infinity,
                          .minHeight = 0,
                          .idealHeight = infinity,
                          .maxHeight = infinity,
                          .alignment = Alignment::top()});
  LayoutResult r = layout(root, {364, 170});
  Rect barFrame = frameOf(r, "bar");
  EXPECT_EQ(barFrame, (Rect{0, 0, 364, 42}));
  // The title's y works out to 4 + (38 - 50) / 2 = -2, so it runs from -2 to 48 and passes both
  // the top and the bottom edge of the 42-point bar.
  Rect t = frameOf(r, "title");
  EXPECT_EQ(t.height, 50);
  // The bar's content (title row, 4 below the bar's top) is centred in 42 - 4 and overflows it.
  EXPECT_DOUBLE_EQ(t.y, 4 + (38 - 50) / 2.0);
  EXPECT_EQ(frameOf(r, "logo").width, 42);
  // The title is the flexible child: it gets what remains of 364 after the logo's 42 and one
  // default gap.
  EXPECT_DOUBLE_EQ(t.width + kDefaultSpacing + 42, 364);
}

TEST(Layout, SpacerFramedToHeightFourInAColumn) {
  auto column =
      VStack(HorizontalAlignment::center, std::nullopt,
             {Image::system("photo.fill")
                  .resizable()
                  .aspectRatio(std::nullopt, ContentMode::fit)
                  .frame({.minWidth = 13,
                          .idealWidth = 18,
                          .maxWidth = 18,
                          .minHeight = 13,
                          .idealHeight = 18,
                          .maxHeight = 18})
                  .id("icon"),
              Spacer().frame(std::nullopt, 4).id("spacer"), ColorFill(Color::black()).frame(30, 20).id("count")})
          .id("column");
  // The children need 18 + 4 + 20 plus two default gaps, which fits in 72, so nothing has to
  // shrink and the icon reaches its maximum of 18.
  LayoutResult r = layout(column, {160, 72});
  Rect spacer = frameOf(r, "spacer");
  EXPECT_EQ(spacer.height, 4);
  // Only the height was fixed. In a column a spacer claims no width, so the frame around it has
  // none either.
  EXPECT_EQ(spacer.width, 0);
  Rect icon = frameOf(r, "icon"), count = frameOf(r, "count");
  EXPECT_EQ(icon.height, 18);
  // A framed spacer counts as an ordinary child: it gets the default gap both above and below, so
  // it separates its neighbours by 4 plus two gaps, not by 4.
  EXPECT_DOUBLE_EQ(spacer.y, icon.y + 18 + kDefaultSpacing);
  EXPECT_DOUBLE_EQ(count.y, spacer.y + 4 + kDefaultSpacing);
  EXPECT_EQ(frameOf(r, "column").height, 18 + 4 + 20 + 2 * kDefaultSpacing);
}

TEST(Layout, StackSpacingSeparatesChildren) {
  // An absent spacing means the default gap, which is a different case from an explicit 0, where
  // the children touch.
  struct Case {
    std::optional<double> spacing;
    double gap;
  };
  for (Case c : {Case{0, 0}, Case{11, 11}, Case{std::nullopt, kDefaultSpacing}}) {
    // Both children accept any size from 0 up, so the stack has to divide its length evenly
    // between them after taking off the gap.
    auto fill = [](const char* id) {
      return ColorFill(Color::gray())
          .frame({.minWidth = 0,
                  .idealWidth = infinity,
                  .maxWidth = infinity,
                  .minHeight = 0,
                  .idealHeight = infinity,
                  .maxHeight = infinity})
          .id(id);
    };
    LayoutResult h = layout(HStack(VerticalAlignment::center, c.spacing, {fill("a"), fill("b")}), {300, 100});
    Rect a = frameOf(h, "a"), b = frameOf(h, "b");
    // With a spacing of 11, each child is (300 - 11) / 2 = 144.5 wide, the second starts at 155.5
    // and ends at 300 exactly.
    EXPECT_DOUBLE_EQ(a.width, (300 - c.gap) / 2);
    EXPECT_DOUBLE_EQ(b.x, a.width + c.gap);
    EXPECT_DOUBLE_EQ(b.x + b.width, 300);

    // The same split along the other axis: with a spacing of 11, the second child starts at y =
    // 144.5 + 11 = 155.5.
    LayoutResult v = layout(VStack(HorizontalAlignment::center, c.spacing, {fill("a"), fill("b")}), {100, 300});
    EXPECT_DOUBLE_EQ(frameOf(v, "b").y, (300 - c.gap) / 2 + c.gap);
  }
}

TEST(Layout, StackGivesFixedChildrenTheirSizeAndFlexibleOnesTheRest) {
  // The fixed children keep 40 and 20, so the spacer between them receives 200 - 40 - 20 = 140.
  // The row starts at y = (100 - 30) / 2 = 35.
  auto row = HStack(VerticalAlignment::top, 0,
                    {ColorFill(Color::gray()).frame(40, 10).id("fixed"), Spacer().id("spacer"),
                     ColorFill(Color::gray()).frame(20, 30).id("end")});
  LayoutResult r = layout(row, {200, 100});
  // The row (30 high, its tallest child) is centred in the 100 offered; children align top.
  EXPECT_EQ(frameOf(r, "fixed"), (Rect{0, 35, 40, 10}));
  // In a row the spacer stretches along x only; its height is 0, so it does not affect how tall
  // the row is.
  EXPECT_EQ(frameOf(r, "spacer"), (Rect{40, 35, 140, 0}));
  EXPECT_EQ(frameOf(r, "end"), (Rect{180, 35, 20, 30}));
}

TEST(Layout, ImageFillCoversAndFitStaysInside) {
  // A 200 x 100 image (ratio 2) offered 100 x 100.
  struct Case {
    ContentMode mode;
    Rect image;
  };
  // With no ratio given, the image's own ratio of 2 is used. Fill scales by the larger factor, 100
  // / 100 = 1, giving 200 x 100 centred at x = (100 - 200) / 2 = -50. Fit scales by the smaller,
  // 100 / 200 = 0.5, giving 100 x 50 centred at y = 25.
  for (Case c : {Case{ContentMode::fill, {-50, 0, 200, 100}}, Case{ContentMode::fit, {0, 25, 100, 50}}}) {
    auto view = Image(solid(200, 100))
                    .resizable()
                    .aspectRatio(std::nullopt, c.mode)
                    .id("image")
                    .frame({.minWidth = 0,
                            .idealWidth = infinity,
                            .maxWidth = infinity,
                            .minHeight = 0,
                            .idealHeight = infinity,
                            .maxHeight = infinity})
                    .id("frame");
    LayoutResult r = layout(view, {100, 100});
    // The frame stays at the offered size even when the filling image overflows it by 50 points on
    // each side.
    EXPECT_EQ(frameOf(r, "frame"), (Rect{0, 0, 100, 100}));
    EXPECT_EQ(frameOf(r, "image"), c.image) << (c.mode == ContentMode::fill ? "fill" : "fit");
  }
}

TEST(Layout, ImageWithoutResizableKeepsItsOwnSize) {
  // The offer of 100 x 100 does not stretch the image. It is centred instead, at (100 - 30) / 2 =
  // 35 and (100 - 20) / 2 = 40.
  LayoutResult r = layout(Image(solid(30, 20)).id("i"), {100, 100});
  EXPECT_EQ(frameOf(r, "i"), (Rect{35, 40, 30, 20}));
}

TEST(Layout, OnlyTheChosenBranchOfAConditionalIsLaidOut) {
  for (bool condition : {true, false}) {
    auto view = VStack({ViewIf(condition, Text("yes").id("then"), Text("no").id("else"))});
    LayoutResult r = layout(view, {100, 100});
    // A null result from find means the element is not in the layout at all, not merely empty; the
    // two checks together require exactly one branch.
    EXPECT_EQ(r.find("then") != nullptr, condition);
    EXPECT_EQ(r.find("else") != nullptr, !condition);
  }
}

TEST(Layout, AbsentOptionalChildTakesNoSpace) {
  auto box = [](const char* id) { return ColorFill(Color::gray()).frame(50, 20).id(id); };
  std::optional<AnyView> absent;
  // An absent child must not bring a gap of its own: the height is 20 + 6 + 20 = 46, where a
  // second gap would make it 52.
  LayoutResult with = layout(VStack(HorizontalAlignment::leading, 6, {box("a"), absent, box("b")}).id("s"), {100, 100});
  EXPECT_EQ(frameOf(with, "s").height, 20 + 6 + 20);
  EXPECT_EQ(frameOf(with, "b").y, frameOf(with, "a").y + 26);
  // With nothing but empty views, the stack adds no default gap and has zero size, so centring
  // puts it at the middle point (50, 50).
  LayoutResult empty = layout(HStack({EmptyView(), EmptyView()}).id("s"), {100, 100});
  EXPECT_EQ(frameOf(empty, "s"), (Rect{50, 50, 0, 0}));
}

TEST(Layout, PaddingInsetsOnlyTheGivenEdges) {
  struct Case {
    EdgeSet edges;
    std::optional<double> length;
    Rect inner;
  };
  const double d = kDefaultPadding;
  // Padding shrinks the inner view by the length on each named edge: 9 at leading and bottom gives
  // 100 - 9 = 91 by 80 - 9 = 71. A negative length enlarges it instead, so -3 at the bottom gives
  // 80 + 3 = 83, past the outer frame.
  const Case cases[] = {
      {EdgeSet::all(), std::nullopt, {d, d, 100 - 2 * d, 80 - 2 * d}},
      {Edge::leading | Edge::bottom, 9, {9, 0, 91, 71}},
      {Edge::bottom, -3, {0, 0, 100, 83}},
      {EdgeSet::horizontal(), 10, {10, 0, 80, 80}},
  };
  for (const Case& c : cases) {
    auto view = ColorFill(Color::gray()).id("inner").padding(c.edges, c.length).id("outer");
    LayoutResult r = layout(view, {100, 80});
    EXPECT_EQ(frameOf(r, "outer"), (Rect{0, 0, 100, 80}));
    EXPECT_EQ(frameOf(r, "inner"), c.inner);
  }
}

TEST(Layout, CaptionAtBottomLeadingWithNegativePadding) {
  // The caption column: text padded by -3 at the bottom sits 3 points lower in its stack.
  auto title = Text("TITLE").font(Font::custom("AvenirNext-Medium", 14)).padding(Edge::bottom, -3).id("title");
  auto body = Text("Body").font(Font::custom("AvenirNext-Medium", 12)).id("body");
  // The id is attached after the padding, so the caption's frame includes the 9-point margins and
  // touches the widget's corner, while the texts inside stay 9 points away from it.
  auto caption = VStack(HorizontalAlignment::leading, std::nullopt, {title, body})
                     .padding(Edge::leading | Edge::bottom | Edge::trailing, 9)
                     .id("caption");
  auto root = ZStack(Alignment::bottomLeading(), {ColorFill(Color::gray()), caption});
  LayoutResult r = layout(root, {170, 170});
  Rect c = frameOf(r, "caption"), t = frameOf(r, "title"), b = frameOf(r, "body");
  EXPECT_EQ(c.x, 0);
  EXPECT_DOUBLE_EQ(c.y + c.height, 170);
  EXPECT_EQ(t.x, 9);
  EXPECT_DOUBLE_EQ(b.y + b.height, 170 - 9);
  // The title's id also follows its padding, so t.height is already 3 less than the text's height,
  // and the default gap is measured from that raised bottom edge.
  EXPECT_DOUBLE_EQ(b.y, t.y + t.height + kDefaultSpacing);
}

TEST(Layout, ForEachMakesTheStacksChildren) {
  // The range excludes its end, so there are cells 0, 1 and 2, each a direct child of the row with
  // the row's spacing between them: 3 * 10 + 2 * 4 = 38.
  auto row =
      HStack(
          VerticalAlignment::center, 4,
          {ForEach(0, 3, [](int i) { return ColorFill(Color::gray()).frame(10, 10).id("cell" + std::to_string(i)); })})
          .id("row");
  LayoutResult r = layout(row, {200, 50});
  EXPECT_EQ(frameOf(r, "row").width, 38);
  // Two steps of cell plus gap: 2 * (10 + 4) = 28.
  EXPECT_DOUBLE_EQ(frameOf(r, "cell2").x - frameOf(r, "cell0").x, 28);
}

TEST(Layout, DividerIsAThinLineAcrossItsStack) {
  // A divider's direction follows its stack: upright in a row, level in a column. In this row it
  // takes the full 60 offered, not the 20 of its neighbours.
  auto row =
      HStack({ColorFill(Color::gray()).frame(20, 20), Divider().id("v"), ColorFill(Color::gray()).frame(20, 20)});
  LayoutResult r = layout(row, {100, 60});
  EXPECT_EQ(frameOf(r, "v").width, kDividerThickness);
  EXPECT_EQ(frameOf(r, "v").height, 60);
  LayoutResult c = layout(VStack({Divider().id("h")}), {100, 60});
  EXPECT_EQ(frameOf(c, "h").width, 100);
  EXPECT_EQ(frameOf(c, "h").height, kDividerThickness);
}

TEST(Layout, LinksAndTheWidgetURLAreReadBack) {
  auto view = VStack({Link("Velora://A_film1.png_0", ColorFill(Color::gray()).frame(40, 40)),
                      Link("Velora://B_film2.png_1", ColorFill(Color::gray()).frame(40, 40))})
                  .widgetURL("Velora://outer")
                  .widgetURL("Velora://inner");
  LayoutResult r = layout(view, {100, 100});
  // The size check must end the test on failure, because the lines below index into the list.
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[0].url, "Velora://A_film1.png_0");
  // Centring gives x = (100 - 40) / 2 = 30. The literal 6 is the top margin, (100 - 40 - 40 - 8) /
  // 2, so it holds only while the default gap is 8.
  EXPECT_EQ(r.links[1].frame, (Rect{30, 6 + 40 + kDefaultSpacing, 40, 40}));
  // When the modifier is applied twice, the URL applied last is the one read back.
  EXPECT_EQ(r.widgetURL, "Velora://inner");
  EXPECT_EQ(layout(Text("x").widgetURL(std::nullopt), {10, 10}).widgetURL, std::nullopt);
}

}  // namespace
}  // namespace views
