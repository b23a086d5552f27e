/*
 * Follows a look from JSON text to colour: parseLooks reads the table, lookTransforms turns one
 * look into a list of steps, and applyTransforms runs a colour through them. The parser is tried
 * on broken tables and on one that sets many parameters at once. The colour tests build their
 * looks in code through lookWith, so they do not depend on the parser. They mostly check
 * properties, such as direction of change, fixed points and greys that stay grey, so the formulas
 * can be tuned without rewriting the expectations.
 */
#include <gtest/gtest.h>

#include <set>

#include "ColorTransforms.h"
#include "Look.h"

namespace {

using assets::RGB;

// A look with only what `set` changes.
template <class Set>
assets::Look lookWith(Set set) {
  // A default look has no transforms, as NeutralLookChangesNothing pins, so whatever a test
  // observes comes from its own setting.
  assets::Look look;
  look.name = "test";
  set(look);
  return look;
}

TEST(LooksTable, ParseErrorsNameTheLookAndTheKey) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // Looks are numbered from 0, so the second entry is "look 1". The first curve is refused because
  // its x goes back from 0.6 to 0.4, curveRed because its y of 1.5 is above 1, and shadows because
  // it has "strength" in place of "amount".
  const Case cases[] = {
      {R"([{"name": "A", "contrst": 0.2}])", "look 0: key \"contrst\": unknown key"},
      {R"([{"name": "A"}, {"name": "B", "saturation": "high"}])", "look 1: key \"saturation\": expected a number"},
      {R"([{"name": "A", "curve": [[0, 0], [0.6, 0.5], [0.4, 0.7]]}])", "key \"curve\""},
      {R"([{"name": "A", "curveRed": [[0, 0], [1, 1.5]]}])", "key \"curveRed\""},
      {R"([{"name": "A", "monochrome": [1, 2]}])", "key \"monochrome\": expected three numbers"},
      {R"([{"name": "A", "shadows": {"hue": 20, "strength": 1}}])", "key \"shadows\""},
      {R"([{"saturation": 1.2}])", "look 0: no \"name\""},
      {R"({"name": "A"})", "expected a JSON array"},
      {R"([{"name": "A",]])", "not valid JSON"},
  };
  for (const Case& c : cases) {
    auto looks = assets::parseLooks(c.json, "t.json");
    ASSERT_FALSE(looks.ok()) << c.json;
    // Only part of the message is matched, so the wording around the look and the key may change.
    EXPECT_NE(looks.error().message.find(c.mentions), std::string::npos) << looks.error().message;
  }
}

TEST(LooksTable, CommentsAndEveryParameterAreAccepted) {
  auto looks = assets::parseLooks(R"(// the table
    [{"name": "All", "comment": "x", "temperature": 0.1, "tint": -0.1, "exposure": 0.2,
      "monochrome": [1, 1, 1], "mixer": [[1, 0, 0], [0, 1, 0], [0, 0, 1]], "tealOrange": 0.2,
      "contrast": 0.1, "curve": [[0, 0], [1, 1]], "curveRed": [[0, 0], [1, 1]],
      "curveGreen": [[0, 0], [1, 1]], "curveBlue": [[0, 0], [1, 1]], "saturation": 1.1, "vibrance": 0.1,
      "shadows": {"hue": 200, "amount": 0.1}, "highlights": {"hue": 40, "amount": 0.1},
      "bleach": 0.1, "fadeBlack": 0.05, "fadeWhite": 0.95}])",
                                  "t.json");
  ASSERT_TRUE(looks.ok()) << looks.error().message;
  // Eighteen settings give fourteen steps, so settings and steps do not map one to one. Adding a
  // step for a new parameter means extending both the table above and this count.
  EXPECT_EQ(assets::lookTransforms((*looks)[0]).size(), 14u);
}

TEST(LooksTable, NeutralLookChangesNothing) {
  // The list must be empty, not filled with steps that happen to do nothing.
  EXPECT_TRUE(assets::lookTransforms(lookWith([](assets::Look&) {})).empty());
}

TEST(ColorTransforms, MonotoneCurvePassesThroughItsPointsWithoutOvershoot) {
  // A steep step between flat parts: a plain cubic spline overshoots here.
  const assets::CurvePoints points = {{0, 0.1}, {0.4, 0.12}, {0.5, 0.9}, {1, 0.92}};
  auto curve = assets::monotoneCurve(points);
  for (const auto& p : points) EXPECT_NEAR(curve(p[0]), p[1], 1e-12);
  // Each of 1000 samples must not fall below the one before it, nor rise above the last point's
  // 0.92. The slack of 1e-12 only absorbs floating-point rounding.
  double previous = curve(0);
  for (int i = 1; i <= 1000; ++i) {
    const double v = curve(i / 1000.0);
    ASSERT_GE(v, previous - 1e-12) << "at " << i / 1000.0;
    ASSERT_LE(v, 0.92 + 1e-12);
    previous = v;
  }
  // Outside the range of the points the curve holds its end values instead of extrapolating.
  EXPECT_DOUBLE_EQ(curve(-1), 0.1);
  EXPECT_DOUBLE_EQ(curve(2), 0.92);
}

TEST(ColorTransforms, ColourFiltersKeepWhiteWhiteAndGreyGrey) {
  // The weights of each filter add up to 1, as in 0.05 + 0.25 + 0.7, and one filter has a negative
  // weight. White must come out as 1 in both cases.
  for (std::array<double, 3> filter : {std::array<double, 3>{0.9, 0.2, -0.1}, std::array<double, 3>{0.05, 0.25, 0.7}}) {
    auto transforms = assets::lookTransforms(lookWith([&](assets::Look& l) { l.monochrome = filter; }));
    const RGB white = assets::applyTransforms(transforms, {1, 1, 1});
    for (double v : white) EXPECT_NEAR(v, 1.0, 1e-9);
    // A saturated input shows that the colour is really removed: all three channels must end up
    // equal.
    const RGB red = assets::applyTransforms(transforms, {0.8, 0.2, 0.1});
    EXPECT_DOUBLE_EQ(red[0], red[1]);
    EXPECT_DOUBLE_EQ(red[1], red[2]);
  }
}

TEST(ColorTransforms, ToneAndColourDirections) {
  // The setter is a generic parameter because each lambda passed in has a type of its own.
  auto apply = [](auto set, RGB c) { return assets::applyTransforms(assets::lookTransforms(lookWith(set)), c); };
  // Grey has equal channels, so any difference between them in a result was added by the look.
  const RGB grey = {0.5, 0.5, 0.5};
  // Warm white balance: red above blue.
  RGB warm = apply([](assets::Look& l) { l.temperature = 0.5; }, grey);
  EXPECT_GT(warm[0], warm[2]);
  // Contrast darkens shadows and lightens highlights.
  EXPECT_LT(apply([](assets::Look& l) { l.contrast = 0.5; }, {0.2, 0.2, 0.2})[0], 0.2);
  EXPECT_GT(apply([](assets::Look& l) { l.contrast = 0.5; }, {0.8, 0.8, 0.8})[0], 0.8);
  // Fade lifts black and lowers white.
  EXPECT_NEAR(apply([](assets::Look& l) { l.fadeBlack = 0.1, l.fadeWhite = 0.9; }, {0, 0, 0})[0], 0.1, 1e-12);
  EXPECT_NEAR(apply([](assets::Look& l) { l.fadeBlack = 0.1, l.fadeWhite = 0.9; }, {1, 1, 1})[0], 0.9, 1e-12);
  // Teal-orange and saturation leave greys alone.
  for (double v : apply([](assets::Look& l) { l.tealOrange = 0.8, l.saturation = 1.5; }, grey))
    EXPECT_NEAR(v, 0.5, 1e-12);
  // Split toning tints shadows with the shadow hue (blue, 240 degrees).
  RGB toned = apply([](assets::Look& l) { l.shadows = {240, 0.5}; }, {0.2, 0.2, 0.2});
  EXPECT_GT(toned[2], toned[0]);
}

}  // namespace
