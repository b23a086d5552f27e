// Text fitting: wrapping to the line limit, shrinking to the minimum scale factor, then
// truncating; and the characters drawn.
#include <gtest/gtest.h>

#include "views/Elements.h"
#include "views/Layout.h"

namespace views {
namespace {

const Element& element(const LayoutResult& r, std::string_view id) {
  const Element* e = r.find(id);
  if (!e) {
    ADD_FAILURE() << "no #" << id << "\n" << r.dump();
    static const Element none;
    return none;
  }
  return *e;
}

const std::string kSentence = "The light of thirteen o'clock is good for faces and for people";

TEST(TextFitting, ShrinksBeforeItTruncates) {
  struct Case {
    double width;
    int lineLimit;
    double minimumScale;
    bool shrinks;
    bool truncated;
  };
  const Case cases[] = {
      {2000, 1, 0.5, false, false},  // fits as it is
      {300, 1, 0.5, true, false},    // fits once smaller
      {60, 1, 0.5, true, true},      // too long even at half size
      {300, 1, 1.0, false, true},    // may not shrink: cut
      {150, 3, 1.0, false, false},   // wraps onto three lines
  };
  for (const Case& c : cases) {
    auto view = Text(kSentence)
                    .font(Font::custom("AvenirNext-Medium", 14))
                    .lineLimit(c.lineLimit)
                    .minimumScaleFactor(c.minimumScale)
                    .id("t");
    LayoutResult r = layout(view, {c.width, 200});
    const Element& e = element(r, "t");
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " limit " << c.lineLimit << "\n" << r.dump());
    EXPECT_EQ(e.textScale < 1, c.shrinks);
    EXPECT_GE(e.textScale, c.minimumScale);
    EXPECT_EQ(e.truncated, c.truncated);
    EXPECT_LE(e.textLines, c.lineLimit);
    EXPECT_LE(e.frame.width, c.width);
  }
}

TEST(TextFitting, ShrinksToFitTheOfferedHeight) {
  // Three lines of 16-point text do not fit in 30 points; shrinking does.
  auto view = Text(kSentence).font(Font::custom("AvenirNext-Bold", 16)).lineLimit(3).minimumScaleFactor(0.4).id("t");
  LayoutResult r = layout(view, {120, 30});
  const Element& e = element(r, "t");
  EXPECT_LE(e.frame.height, 30);
  EXPECT_LT(e.textScale, 1);
  EXPECT_FALSE(e.truncated);
}

TEST(TextFitting, TextCaseChangesTheCharactersDrawn) {
  LayoutResult upper = layout(Text("àbc ß").textCase(TextCase::uppercase).id("t"), {200, 50});
  EXPECT_EQ(element(upper, "t").text, "ÀBC SS");
  LayoutResult lower = layout(Text("ÀBC").textCase(TextCase::lowercase).id("t"), {200, 50});
  EXPECT_EQ(element(lower, "t").text, "àbc");
}

TEST(TextFitting, EmptyTextTakesNoSpace) {
  LayoutResult r = layout(VStack(HorizontalAlignment::leading, 0, {Text("").id("e"), Text("x").id("x")}), {100, 100});
  EXPECT_EQ(element(r, "e").frame.height, 0);
  EXPECT_EQ(element(r, "e").frame.width, 0);
}

TEST(TextFitting, InnerStyleWinsOverOuter) {
  // The label's font reaches its title; a font set on the text itself wins over the stack's.
  auto view = VStack({Text("inner").font(Font::system(30)).id("a"), Text("outer").id("b")}).font(Font::system(10));
  LayoutResult r = layout(view, {300, 300});
  EXPECT_GT(element(r, "a").frame.height, 2 * element(r, "b").frame.height);
}

}  // namespace
}  // namespace views
