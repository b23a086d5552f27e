#pragma once
// Font: a face by name and size, or the system face by size, weight and design.
#include <optional>
#include <string>

#include "foundation/Export.h"

namespace views {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, rounded, monospaced, serif };

struct VELORA_EXPORT Font {
  // A named face ("AvenirNext-Medium"). The name stays a name: a face that is not installed
  // falls back to the toolkit's stand-in face.
  static Font custom(std::string name, double size) {
    return Font{std::move(name), size, std::nullopt, FontDesign::standard};
  }
  static Font system(double size, std::optional<FontWeight> weight = std::nullopt,
                     FontDesign design = FontDesign::standard) {
    return Font{"", size, weight, design};
  }
  // The text size of unstyled text.
  static Font body() { return system(17); }

  std::string name;                  // empty for the system face
  double size = 17;                  // points
  std::optional<FontWeight> weight;  // none: the face's own weight
  FontDesign design = FontDesign::standard;

  bool isSystem() const { return name.empty(); }
  bool operator==(const Font&) const = default;
  // "custom(AvenirNext-Medium, 14)" or "system(16, bold, rounded)", for dumps.
  std::string description() const;
};

VELORA_EXPORT const char* weightName(FontWeight weight);

}  // namespace views
