#pragma once
// The project's fontconfig rules (resources/fonts/fonts.conf), built into the library.
namespace views::text {
const char* fontRules();
}
