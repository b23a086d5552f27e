/*
 * Formats fonts and weights as text for dumps, with optional parts left out when they are not set
 * or are standard.
 */
#include "views/Font.h"

#include <fmt/format.h>

namespace views {

const char* weightName(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return "ultraLight";
    case FontWeight::thin:
      return "thin";
    case FontWeight::light:
      return "light";
    case FontWeight::regular:
      return "regular";
    case FontWeight::medium:
      return "medium";
    case FontWeight::semibold:
      return "semibold";
    case FontWeight::bold:
      return "bold";
    case FontWeight::heavy:
      return "heavy";
    case FontWeight::black:
      return "black";
  }
  return "regular";
}

std::string Font::description() const {
  // The separator travels with the weight, so an unset weight leaves no stray comma: system(17),
  // against system(17, regular) when regular is asked for.
  std::string w = weight ? std::string(", ") + weightName(*weight) : "";
  // A named face returns here, so its design is never shown.
  if (!isSystem()) return fmt::format("custom({}, {:g}{})", name, size, w);
  const char* d = design == FontDesign::rounded      ? ", rounded"
                  : design == FontDesign::monospaced ? ", monospaced"
                  : design == FontDesign::serif      ? ", serif"
                                                     : "";
  return fmt::format("system({:g}{}{})", size, w, d);
}

}  // namespace views
