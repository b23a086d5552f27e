#pragma once
// Whole-file reads and atomic writes. A write goes to a temporary file in the target's
// directory, is flushed to disk, then renamed over the target: a reader (or a process killed
// mid-write) sees the old content or the new, never a part.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Result.h"

namespace foundation {

// Writes `bytes` to `target` atomically; the new file gets `mode` (subject to the umask).
// Errors name the file and the reason.
Status writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           unsigned mode = 0644);
Status writeFileAtomically(const std::filesystem::path& target, std::string_view text, unsigned mode = 0644);

// The whole content of `file`.
Result<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace foundation
