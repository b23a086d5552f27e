// Input that must neither crash nor take unbounded time: it is laid out and drawn, or
// refused with an error that says why.
#include <gtest/gtest.h>

#include <cmath>

#include "Pixels.h"
#include "views/Elements.h"
#include "views/Render.h"
#include "views/layout/Passes.h"

namespace views {
namespace {

// Layout and render must refuse the same sizes: layout by an error and no elements, render by an
// empty image and a dump that starts with the error. The last size is finite but far too large.
TEST(BadInput, UnusableSizesAreRefused) {
  const imaging::Size sizes[] = {{0, 0}, {-5, 10}, {10, -1}, {infinity, 10}, {10, NAN}, {1e9, 10}};
  for (imaging::Size s : sizes) {
    LayoutResult l = layout(Text("x"), s);
    ASSERT_TRUE(l.error.has_value()) << s.width << " x " << s.height;
    EXPECT_TRUE(l.elements.empty());
    RenderResult r = render(Text("x"), {.size = s});
    EXPECT_TRUE(r.image->isEmpty());
    // A search with rfind from position 0 can match only at the start, so 0 means the dump begins
    // with this prefix.
    EXPECT_EQ(r.dump.rfind("error: ", 0), 0u) << r.dump;
  }
  for (double scale : {0.0, -1.0, double(NAN), infinity}) {
    RenderResult r = render(Text("x"), {.size = {10, 10}, .scale = scale});
    EXPECT_TRUE(r.image->isEmpty());
    EXPECT_EQ(r.dump.rfind("error: ", 0), 0u);
  }
  // Sides and scale are finite and positive here, but 10000 x 3 is 30000 pixels a side, 900
  // million in all, so the refusal has to come from the product.
  RenderResult huge = render(Text("x"), {.size = {10000, 10000}, .scale = 3});
  EXPECT_TRUE(huge.image->isEmpty());
  EXPECT_NE(huge.dump.find("pixels"), std::string::npos) << huge.dump;
}

TEST(BadInput, AMillionViewsAreRefusedWithoutBeingMade) {
  // Counts calls of the row builder. It has to stay 0, which shows that the range is refused
  // before a child is built.
  int made = 0;
  auto view = VStack({ForEach(0, 1000000, [&](int) {
    ++made;
    return Text("x");
  })});
  RenderResult r = render(view, {.size = {100, 100}, .scale = 1});
  EXPECT_EQ(made, 0);
  EXPECT_NE(r.dump.find("ForEach"), std::string::npos) << r.dump;
  // A blank image of the requested size.
  ASSERT_EQ(r.image->pixelWidth(), 100);
  for (std::uint8_t b : r.image->pixels()->bytes) ASSERT_EQ(b, 0);
  // Ranges that are empty or reversed are nothing.
  EXPECT_EQ(layout(HStack({ForEach(5, 2, [](int) { return Text("x"); })}).id("s"), {10, 10}).frame("s")->width, 0);
}

TEST(BadInput, TooManyOrTooDeeplyNestedViewsAreRefused) {
  AnyView deep = Text("x");
  for (int i = 0; i < 100000; ++i) deep = deep.padding(1);
  LayoutResult l = layout(deep, {100, 100});
  ASSERT_TRUE(l.error.has_value());
  EXPECT_NE(l.error->find("deeper"), std::string::npos);

  // One child more than the box limit, all side by side, so it is the count and not the depth that
  // is refused.
  std::vector<AnyView> many(engine::kMaxBoxes + 1, ColorFill(Color::gray()));
  EXPECT_TRUE(layout(ZStack(many), {10, 10}).error.has_value());
}

TEST(BadInput, AMillionCharacterTextIsCutAndDrawn) {
  std::string huge(1000000, 'a');
  // Spaces at 7, 15, 23 and so on make words of seven letters, which gives the text places to
  // wrap.
  for (std::size_t i = 7; i < huge.size(); i += 8) huge[i] = ' ';
  huge.replace(engine::kMaxTextBytes - 1, 2, "\xC3\xA9");  // a two-byte character across the cut
  auto view = Text(huge).lineLimit(5).minimumScaleFactor(0.4).id("t");
  RenderResult r = render(view, {.size = {364, 170}, .scale = 3});
  EXPECT_EQ(r.image->pixelWidth(), 1092);
  LayoutResult l = layout(view, {364, 170});
  const Element* e = l.find("t");
  ASSERT_NE(e, nullptr);
  // Strictly less: a cut at exactly kMaxTextBytes would keep the first byte of the two-byte
  // character and lose the second, so the whole character has to go.
  EXPECT_LT(e->text->size(), engine::kMaxTextBytes);
  EXPECT_TRUE(e->truncated);
  EXPECT_LE(e->textLines, 5);
  EXPECT_NE(e->detail.find("cut"), std::string::npos);
}

TEST(BadInput, InvalidUTF8IsDrawnAsValidText) {
  // The bytes FF and FE occur nowhere in UTF-8. The literal is split because c and d are hex
  // digits and would otherwise be read as part of the second escape.
  LayoutResult l = layout(Text(std::string("ab\xFF\xFE"
                                           "cd"))
                              .id("t"),
                          {100, 40});
  ASSERT_NE(l.find("t"), nullptr);
  EXPECT_GT(l.find("t")->frame.width, 0);
}

TEST(BadInput, InfiniteAndEmptyContentStaysFinite) {
  // An ideal size of infinity, asked for by a fitting aspect ratio; empty stacks; a frame with
  // its minimum above its maximum.
  auto view = VStack({HStack({}), VStack({}).id("empty"),
                      ColorFill(Color::gray())
                          .frame({.idealWidth = infinity, .idealHeight = infinity})
                          .aspectRatio(std::nullopt, ContentMode::fit)
                          .id("inf"),
                      ColorFill(Color::gray()).frame({.minWidth = 50, .maxWidth = 10}).id("crossed")});
  LayoutResult l = layout(view, {100, 100});
  ASSERT_FALSE(l.error.has_value()) << *l.error;
  for (const Element& e : l.elements) {
    ASSERT_TRUE(std::isfinite(e.frame.x) && std::isfinite(e.frame.y)) << l.dump();
    ASSERT_TRUE(std::isfinite(e.frame.width) && std::isfinite(e.frame.height)) << l.dump();
  }
  EXPECT_EQ(l.frame("empty")->height, 0);
  // The minimum wins over a smaller maximum: 50, not 10.
  EXPECT_EQ(l.frame("crossed")->width, 50);
  EXPECT_FALSE(render(view, {.size = {100, 100}, .scale = 2}).image->isEmpty());
}

TEST(BadInput, UnusableCapInsetsAreHeldToTheImage) {
  const imaging::Image image = testing::solidImage(6, 6, 10, 200, 30);
  const RenderRequest request{.size = {30, 20}, .scale = 2, .family = WidgetFamily::accessoryRectangular};
  // The baseline is drawn without insets, and comparing whole byte arrays makes a single differing
  // pixel fail the test.
  const auto plain = render(Image(image).resizable().frame(30, 20), request).image->pixels()->bytes;
  const double nan = std::nan("");
  // Insets that are not lengths count as none: drawn as without insets.
  for (EdgeInsets caps : {EdgeInsets{nan, nan, nan, nan}, EdgeInsets{-4, -1, -infinity, -2}}) {
    EXPECT_EQ(render(Image(image).resizable(caps).frame(30, 20), request).image->pixels()->bytes, plain);
  }
  // Caps larger than the image, or than the frame, shrink alike: the image still covers it all.
  for (EdgeInsets caps : {EdgeInsets{1e9, 1e9, 1e9, 1e9}, EdgeInsets{infinity, 3, 5, 0}, EdgeInsets{50, 50, 50, 50}}) {
    SCOPED_TRACE(::testing::Message() << caps.top << " " << caps.leading << " " << caps.bottom << " " << caps.trailing);
    const auto bytes = render(Image(image).resizable(caps).frame(30, 20), request).image->pixels()->bytes;
    // Starting at 3 and stepping by 4 visits just the alpha bytes; index 7 belongs to pixel 1. The
    // source is opaque throughout, so a value under 255 means the image does not fully cover the
    // frame there.
    for (std::size_t i = 3; i < bytes.size(); i += 4) ASSERT_EQ(bytes[i], 255) << "pixel " << i / 4;
  }
}

}  // namespace
}  // namespace views
