/*
 * Repairs a file name's UTF-8 first, then escapes it byte by byte into a single printable line.
 */
#include "DisplayName.h"

#include <fmt/format.h>

#include "foundation/UTF8.h"

namespace tool {

std::string displayName(std::string_view name) {
  std::string text = foundation::decodeUTF8Replacing(name);
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Bytes of multi-byte characters are 0x80 or higher; as a signed char they would be negative
    // and pass the < 0x20 test below.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        shown += "\\\\";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f)
          shown += fmt::format("\\x{:02x}", byte);
        else
          shown += c;
    }
  }
  return shown;
}

}  // namespace tool
