#pragma once
// UTF-8 checks and lenient decoding of bytes into text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace foundation {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence).
VELORA_EXPORT bool isValidUTF8(std::string_view bytes);

// The bytes read as UTF-8, each ill-formed part replaced by U+FFFD: every maximal subpart of
// a well-formed sequence (a lead byte followed by as many fitting continuation bytes as it
// has before the sequence breaks off) becomes one U+FFFD, and every other stray byte one of
// its own. Well-formed sequences pass through unchanged.
VELORA_EXPORT std::string decodeUTF8Replacing(std::span<const std::uint8_t> bytes);
VELORA_EXPORT std::string decodeUTF8Replacing(std::string_view bytes);

}  // namespace foundation
