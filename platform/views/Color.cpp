/*
 * Builds the toolkit's named colours and formats colours for dumps. Named colours given in bytes
 * go through a helper that scales them to 0...1, and the dynamic ones pair a light value with a
 * dark one. Nothing is clamped until a colour is turned into text.
 */
#include "views/Color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace views {
namespace {
constexpr RGBA bytes(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// "#RRGGBBAA", straight components.
std::string text(const RGBA& c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double v : {c.red, c.green, c.blue, c.alpha}) {
    // Clamping keeps b in 0...255, so both halves index inside digits; opacity() can leave alpha
    // above 1. Rounding matters: 0.29 * 255 is 73.95, which gives 74 and prints as 4A.
    int b = static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}
}  // namespace

Color Color::white() { return Color(1, 1, 1, 1); }
Color Color::black() { return Color(0, 0, 0, 1); }
Color Color::gray() { return Color(bytes(142, 142, 147), bytes(142, 142, 147)); }
Color Color::clear() { return Color(0, 0, 0, 0); }
Color Color::labelColor() { return Color(bytes(0, 0, 0), bytes(255, 255, 255)); }
Color Color::secondaryLabelColor() { return Color(bytes(60, 60, 67, 0.6), bytes(235, 235, 245, 0.6)); }
Color Color::tertiarySystemGroupedBackgroundColor() { return Color(bytes(242, 242, 247), bytes(44, 44, 46)); }
Color Color::separatorColor() { return Color(bytes(60, 60, 67, 0.29), bytes(84, 84, 88, 0.6)); }
Color Color::systemBackgroundColor() { return Color(bytes(255, 255, 255), bytes(28, 28, 30)); }

Color Color::opacity(double opacity) const {
  RGBA l = light_, d = dark_;
  l.alpha *= opacity;
  d.alpha *= opacity;
  return Color(l, d);
}

std::string Color::description() const {
  // Compares the unrounded components, so two values that print alike can still be shown as
  // dynamic.
  if (!isDynamic()) return text(light_);
  return fmt::format("dynamic({}, {})", text(light_), text(dark_));
}

}  // namespace views
