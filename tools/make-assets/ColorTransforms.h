#pragma once
// The colour transforms a look is made of. Each works on one colour (display-referred RGB,
// 0..1) and is tiny; lookTransforms() lists a look's transforms in the order they apply and
// applyTransforms() is the one loop that runs them.
#include <array>
#include <functional>
#include <vector>

#include "Look.h"

namespace assets {

using RGB = std::array<double, 3>;
using ColorTransform = std::function<void(RGB&)>;

// The transforms of `look` that change anything, in their fixed order: white balance,
// exposure, channel mixing / black and white, teal-orange, contrast, tone curves, saturation,
// split toning, bleach bypass, fade. An all-default look gives none.
std::vector<ColorTransform> lookTransforms(const Look& look);

// `colour` through every transform, clamped to 0..1 after each.
RGB applyTransforms(const std::vector<ColorTransform>& transforms, RGB colour);

// A smooth monotone curve through `points` (Fritsch-Carlson); flat beyond the end points.
// REQUIRES: at least two points, inputs increasing.
std::function<double(double)> monotoneCurve(const CurvePoints& points);

}  // namespace assets
