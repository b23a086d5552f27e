#pragma once
// UIColor: a colour with straight (not premultiplied) components 0..1. A plain value.
#include <optional>
#include <string_view>

#include "foundation/Export.h"

namespace ui {

struct VELORA_EXPORT UIColor {
  double red = 0, green = 0, blue = 0, alpha = 0;

  static UIColor clearColor() { return {0, 0, 0, 0}; }
  static UIColor whiteColor() { return {1, 1, 1, 1}; }
  static UIColor blackColor() { return {0, 0, 0, 1}; }
  static UIColor colorWithRed(double r, double g, double b, double a) { return {r, g, b, a}; }
  // "#RRGGBB" or "#RRGGBBAA", or one of the names clear, white, black; none otherwise.
  static std::optional<UIColor> fromString(std::string_view text);

  bool isClear() const { return alpha <= 0; }
  bool operator==(const UIColor&) const = default;
};

}  // namespace ui
