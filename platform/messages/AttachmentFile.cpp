#include "messages/AttachmentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/AtomicFile.h"
#include "foundation/TemporaryDirectory.h"

namespace messages {
namespace {

using foundation::Error;
using foundation::Status;

// A conversation's pictures are the user's alone.
constexpr mode_t kAttachmentMode = 0600;
constexpr mode_t kLinkedAttachmentMode = 0400;

Status failure(const std::filesystem::path& file, const char* step, int error) {
  return Error{"cannot attach " + file.string() + " (" + step + "): " + std::strerror(error)};
}

// Whether `file` lies inside the process's temporary directory (symbolic links resolved).
bool inTemporaryDirectory(const std::filesystem::path& file) {
  std::string temporary = foundation::NSTemporaryDirectory();
  if (temporary.empty()) return false;
  std::error_code ec;
  auto root = std::filesystem::canonical(temporary, ec);
  if (ec) return false;
  auto parent = std::filesystem::canonical(std::filesystem::absolute(file, ec).parent_path(), ec);
  if (ec) return false;
  // Paths are compared by whole components, so for the root /tmp the parent /tmp/a matches and
  // /tmpfoo does not. Reaching the root's end means every root component matched.
  auto [end, ignored] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
  return end == root.end();
}

// Opens `path` read-only with `flags` added and syncs it to disk.
Status syncPath(const std::filesystem::path& path, int flags) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return failure(path, "open", errno);
  int result = fsync(fd);
  // close() may change errno, so the fsync() error is kept first.
  int saved = errno;
  close(fd);
  if (result != 0) return failure(path, "fsync", saved);
  return foundation::okStatus();
}

// Copies all of `in` to `out`, in the kernel where it can.
bool copyContent(int in, int out) {
  bool kernelCopy = true;
  char buffer[1 << 16];
  for (;;) {
    if (kernelCopy) {
      // Null offsets make the call advance both file positions, which lets the read loop below
      // continue without a gap or a repeat.
      ssize_t n = copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM) return false;
      kernelCopy = false;  // not between these files: copy through a buffer from where it got to
    }
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take less than asked: if 40000 of 65536 bytes go out, the next call sends the
    // remaining 25536.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

Status copyInto(const std::filesystem::path& source, const std::filesystem::path& target) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failure(source, "open", errno);
  auto out = foundation::AtomicFileWriter::create(target, kAttachmentMode);
  if (!out) {
    close(in);
    return out.error();
  }
  bool copied = copyContent(in, out->descriptor());
  int saved = errno;
  close(in);
  if (!copied) return failure(source, "copy", saved);
  return out->commit();
}

}  // namespace

Status placeAttachment(const std::filesystem::path& source, const std::filesystem::path& target) {
  struct stat info {};
  if (stat(source.c_str(), &info) != 0) return failure(source, "stat", errno);
  if (!S_ISREG(info.st_mode)) return Error{"cannot attach " + source.string() + ": not a regular file"};

  struct stat link {};
  bool linkable = lstat(source.c_str(), &link) == 0 && S_ISREG(link.st_mode) && inTemporaryDirectory(source);
  if (linkable && ::link(source.c_str(), target.c_str()) == 0) {
    // Read-only, so that nothing writes the shared file in place by mistake, and the owner's
    // alone: the link and the shot's scratch file are one file.
    if (chmod(target.c_str(), kLinkedAttachmentMode) != 0) {
      int saved = errno;
      unlink(target.c_str());
      return failure(target, "chmod", saved);
    }
    if (auto synced = syncPath(target, 0); !synced) {
      unlink(target.c_str());
      return synced;
    }
    return foundation::okStatus();
  }
  return copyInto(source, target);
}

Status syncDirectory(const std::filesystem::path& directory) { return syncPath(directory, O_DIRECTORY); }

}  // namespace messages
