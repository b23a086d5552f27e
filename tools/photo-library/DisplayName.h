#pragma once
// How the tool prints a file name in text output: one line, whatever the name holds.
#include <string>
#include <string_view>

namespace tool {

// `name` as UTF-8 text fit for one line of a terminal: bytes that are not UTF-8 become
// U+FFFD; a backslash and control characters are escaped as in C ("\\", "\n", "\t",
// "\x1b"), so a name with a newline stays on its line and cannot move the cursor.
std::string displayName(std::string_view name);

}  // namespace tool
