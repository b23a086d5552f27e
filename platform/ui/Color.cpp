/*
 * Turns a colour name or hex string into components from 0 to 1, giving none when the form doesn't
 * fit.
 */
#include "ui/Color.h"

#include <cstdlib>
#include <string>

namespace ui {

std::optional<UIColor> UIColor::fromString(std::string_view text) {
  if (text == "clear") return clearColor();
  if (text == "white") return whiteColor();
  if (text == "black") return blackColor();
  // The length is checked first so that the index and offsets below stay inside the text.
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  auto component = [&](std::size_t at) -> std::optional<double> {
    std::string digits(text.substr(at, 2));
    char* end = nullptr;
    long v = std::strtol(digits.c_str(), &end, 16);
    // Both characters must be consumed: "80" gives 128 / 255, about 0.502, while "8G" stops early
    // and gives none.
    if (end != digits.c_str() + 2) return std::nullopt;
    return static_cast<double>(v) / 255.0;
  };
  auto r = component(1), g = component(3), b = component(5);
  auto a = text.size() == 9 ? component(7) : std::optional<double>(1.0);
  if (!r || !g || !b || !a) return std::nullopt;
  return UIColor{*r, *g, *b, *a};
}

}  // namespace ui
