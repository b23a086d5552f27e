#pragma once
// Widget families: their names and the display size and corner rounding the host draws each
// at. Sizes are in points, those of a current 6.1-inch phone for the system and accessory
// families and of an 11-inch tablet for extra large (a phone has no extra-large widget).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Export.h"
#include "imaging/Image.h"
#include "views/Environment.h"

namespace widgets {

using WidgetFamily = views::WidgetFamily;

struct FamilyMetrics {
  WidgetFamily family;
  std::string_view name;  // "systemSmall"
  imaging::Size size;     // points
  double cornerRadius;    // points; 0 where the host draws no container
  bool accessory;         // lock-screen families, drawn monochrome
};

// Every family, in declaration order.
VELORA_EXPORT const std::vector<FamilyMetrics>& allFamilies();
VELORA_EXPORT const FamilyMetrics& metrics(WidgetFamily family);
VELORA_EXPORT std::string_view familyName(WidgetFamily family);
// The family with that name ("systemMedium"); nothing for an unknown name.
VELORA_EXPORT std::optional<WidgetFamily> familyNamed(std::string_view name);

}  // namespace widgets
