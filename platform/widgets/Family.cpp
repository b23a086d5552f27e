/*
 * Keeps the families' names and measurements in one static table and answers lookups by scanning
 * it in order. The references and names handed out stay valid because the table is never changed
 * and the names are literals.
 */
#include "widgets/Family.h"

namespace widgets {

const std::vector<FamilyMetrics>& allFamilies() {
  static const std::vector<FamilyMetrics> table = {
      {WidgetFamily::systemSmall, "systemSmall", {158, 158}, 21.67, false},
      {WidgetFamily::systemMedium, "systemMedium", {338, 158}, 21.67, false},
      {WidgetFamily::systemLarge, "systemLarge", {338, 354}, 21.67, false},
      {WidgetFamily::systemExtraLarge, "systemExtraLarge", {715, 338}, 21.67, false},
      {WidgetFamily::accessoryRectangular, "accessoryRectangular", {160, 72}, 11, true},
      {WidgetFamily::accessoryInline, "accessoryInline", {257, 26}, 0, true},
  };
  return table;
}

// A family missing from the table gets the first row, so its name and size come out as those of
// systemSmall.
const FamilyMetrics& metrics(WidgetFamily family) {
  for (const auto& entry : allFamilies())
    if (entry.family == family) return entry;
  return allFamilies().front();
}

std::string_view familyName(WidgetFamily family) { return metrics(family).name; }

std::optional<WidgetFamily> familyNamed(std::string_view name) {
  for (const auto& entry : allFamilies())
    if (entry.name == name) return entry.family;
  return std::nullopt;
}

}  // namespace widgets
