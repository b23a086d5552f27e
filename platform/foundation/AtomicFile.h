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

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace foundation {

// Part of the name of every temporary file of a write in progress ("." + the target's name +
// this mark + random letters), so that the owner of a folder can remove what a killed writer
// left there.
inline constexpr std::string_view kPartialWriteMark = ".partial-";

// A file written under a temporary name beside `target` and put in its place whole by
// commit(). The temporary file is created with `mode`, and the kernel applies the process's
// umask to it (nothing here reads or changes the umask). Dropped without a commit, it is
// removed and `target` stays as it was. Errors name the target and the step that failed.
// One thread at a time.
class VELORA_EXPORT AtomicFileWriter {
 public:
  enum class Durability {
    synced,      // the data and the rename are on disk when commit() returns: the user's data
    replaceable  // not flushed: for files the program makes again when they are lost
  };

  static Result<AtomicFileWriter> create(const std::filesystem::path& target, unsigned mode = 0644);
  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  ~AtomicFileWriter();

  // The temporary file's descriptor, for writers that fill it themselves (a copy in the
  // kernel); the writer keeps owning it.
  int descriptor() const { return fd_; }
  Status write(std::span<const std::uint8_t> bytes);
  Status write(std::string_view text);
  // Flushes (as `durability` says), closes and renames over the target. Once only.
  Status commit(Durability durability = Durability::synced);

 private:
  AtomicFileWriter(std::filesystem::path target, std::filesystem::path temporary, int fd);
  Status fail(const char* step, int error);
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};

// Writes `bytes` to `target` atomically and durably (AtomicFileWriter, with `mode`). A file
// that was there before is replaced, not modified: its mode and links do not carry over.
VELORA_EXPORT Status writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                         unsigned mode = 0644);
VELORA_EXPORT Status writeFileAtomically(const std::filesystem::path& target, std::string_view text,
                                         unsigned mode = 0644);

// The whole content of `file`, which must be a regular file (or a link to one) of at most
// `limit` bytes. A FIFO, a device, a directory or a file over the limit is refused at once,
// never waited on or read without end; the error names the file.
VELORA_EXPORT Result<std::string> readWholeFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace foundation
