#pragma once
// Geometry of the view toolkit: points, sizes and rectangles (the image type's own), the
// affine transform of a view, and the interface orientation values.
#include <cmath>

#include "imaging/Image.h"

namespace ui {

using CGPoint = imaging::Point;
using CGSize = imaging::Size;
using CGRect = imaging::Rect;

inline CGRect CGRectMake(double x, double y, double width, double height) { return CGRect{x, y, width, height}; }
inline double CGRectGetMidX(const CGRect& r) { return r.x + r.width * 0.5; }
inline double CGRectGetMidY(const CGRect& r) { return r.y + r.height * 0.5; }
inline double CGRectGetMaxX(const CGRect& r) { return r.x + r.width; }
inline double CGRectGetMaxY(const CGRect& r) { return r.y + r.height; }

// A 2-D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  bool operator==(const CGAffineTransform&) const = default;
};
inline const CGAffineTransform CGAffineTransformIdentity{};
inline CGAffineTransform CGAffineTransformMakeRotation(double angle) {
  return CGAffineTransform{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) {
  return CGAffineTransform{sx, 0, 0, sy, 0, 0};
}
// The rotation angle a transform holds (atan2 of its first column).
inline double CGAffineTransformGetAngle(const CGAffineTransform& t) { return std::atan2(t.b, t.a); }

// Interface orientation: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape
// right; 0 unknown. Any other value is carried as it is.
using UIInterfaceOrientation = long;
constexpr UIInterfaceOrientation UIInterfaceOrientationUnknown = 0;
constexpr UIInterfaceOrientation UIInterfaceOrientationPortrait = 1;
constexpr UIInterfaceOrientation UIInterfaceOrientationPortraitUpsideDown = 2;
constexpr UIInterfaceOrientation UIInterfaceOrientationLandscapeLeft = 3;
constexpr UIInterfaceOrientation UIInterfaceOrientationLandscapeRight = 4;

}  // namespace ui
