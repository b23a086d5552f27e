#pragma once
// The names people read for the widget families, as the gallery and the tiles say them.
#include <string>
#include <utility>
#include <vector>

namespace board {

// "systemMedium" -> "Medium"; an unknown family keeps its own name.
inline std::string familyLabel(const std::string& family) {
  static const std::vector<std::pair<std::string, std::string>> labels = {
      {"systemSmall", "Small"},
      {"systemMedium", "Medium"},
      {"systemLarge", "Large"},
      {"systemExtraLarge", "Extra Large"},
      {"accessoryRectangular", "Lock Screen, Rectangular"},
      {"accessoryInline", "Lock Screen, Inline"}};
  for (const auto& [name, label] : labels)
    if (name == family) return label;
  return family;
}

}  // namespace board
