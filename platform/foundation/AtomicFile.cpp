#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace foundation {

Status writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, unsigned mode) {
  std::filesystem::path directory = target.parent_path().empty() ? "." : target.parent_path();
  std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) return Error{"cannot write " + target.string() + ": " + std::strerror(errno)};
  auto fail = [&](const char* step) {
    int saved = errno;
    close(fd);
    unlink(pattern.c_str());
    return Status(Error{"cannot write " + target.string() + " (" + step + "): " + std::strerror(saved)});
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, static_cast<mode_t>(mode) & ~mask) != 0) return fail("chmod");
  if (fsync(fd) != 0) return fail("fsync");
  if (close(fd) != 0) {
    unlink(pattern.c_str());
    return Error{"cannot write " + target.string() + " (close): " + std::strerror(errno)};
  }
  if (std::rename(pattern.c_str(), target.c_str()) != 0) {
    int saved = errno;
    unlink(pattern.c_str());
    return Error{"cannot write " + target.string() + " (rename): " + std::strerror(saved)};
  }
  // Make the rename itself durable.
  int dirfd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirfd >= 0) {
    fsync(dirfd);
    close(dirfd);
  }
  return okStatus();
}

Status writeFileAtomically(const std::filesystem::path& target, std::string_view text, unsigned mode) {
  return writeFileAtomically(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), mode);
}

Result<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read " + file.string() + ": " + std::strerror(errno)};
  // In blocks: a character at a time costs milliseconds on a photo.
  std::string content;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) content.append(block, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return Error{"cannot read " + file.string() + ": read error"};
  return content;
}

}  // namespace foundation
