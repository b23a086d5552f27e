#pragma once
// Color: a colour of the toolkit, fixed or dynamic (a light and a dark value, picked by the
// appearance a view is drawn in). Components are straight (not premultiplied), 0...1.
#include <string>

#include "foundation/Export.h"
#include "views/Environment.h"

namespace views {

struct RGBA {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const RGBA&) const = default;
};

class VELORA_EXPORT Color {
 public:
  // The same value in both appearances.
  constexpr Color(double r, double g, double b, double a = 1) : light_{r, g, b, a}, dark_{r, g, b, a} {}
  constexpr Color(RGBA light, RGBA dark) : light_(light), dark_(dark) {}

  // The platform's initWithRed:green:blue:alpha:.
  static constexpr Color rgba(double r, double g, double b, double a) { return Color(r, g, b, a); }

  static Color white();
  static Color black();
  static Color gray();
  static Color clear();
  // Dynamic colours that follow the appearance.
  static Color labelColor();
  static Color secondaryLabelColor();
  static Color tertiarySystemGroupedBackgroundColor();
  // The colour of a Divider's line and the host's default widget background.
  static Color separatorColor();
  static Color systemBackgroundColor();

  // This colour with its alpha multiplied by `opacity` in both appearances.
  Color opacity(double opacity) const;

  RGBA resolved(Appearance appearance) const { return appearance == Appearance::dark ? dark_ : light_; }
  bool isDynamic() const { return !(light_ == dark_); }
  bool operator==(const Color&) const = default;

  // "#00000066" (red, green, blue, alpha) or "dynamic(#light, #dark)", for dumps.
  std::string description() const;

 private:
  RGBA light_;
  RGBA dark_;
};

}  // namespace views
