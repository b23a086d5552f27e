#pragma once
// Whole-file reads and atomic writes. A write goes to a temporary file in the target's
// directory, is flushed to disk, then renamed over the target: a reader (or a process killed
// mid-write) sees the old content or the new, never a part.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Result.h"

namespace foundation {

// Writes `bytes` to `target` atomically. The new file is created with `mode`, and the kernel
// applies the process's umask to it (nothing here reads or changes the umask). A file that
// was there before is replaced, not modified: its mode and links do not carry over.
// Errors name the file and the reason.
Status writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           unsigned mode = 0644);
Status writeFileAtomically(const std::filesystem::path& target, std::string_view text, unsigned mode = 0644);

// The whole content of `file`, which must be a regular file (or a link to one) of at most
// `limit` bytes. A FIFO, a device, a directory or a file over the limit is refused at once,
// never waited on or read without end; the error names the file.
Result<std::string> readWholeFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace foundation
