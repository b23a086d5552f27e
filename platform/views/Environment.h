#pragma once
// What a view body may read while it is built: the family it is drawn for and the appearance.
// The host (or a test) fills one in and hands it to the body builder; views read it, never
// change it.
namespace views {

enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryRectangular,
  accessoryInline
};

// Light or dark: picks the value of every dynamic colour.
enum class Appearance { light, dark };

struct Environment {
  WidgetFamily family = WidgetFamily::systemSmall;
  Appearance colorScheme = Appearance::light;
};

}  // namespace views
