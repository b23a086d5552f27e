/*
 * Replaces files in one step and reads whole files up to a size limit. A writer starts with a
 * fresh temporary file beside the target, takes any number of writes, and on commit closes the
 * temporary and renames it over the target, which keeps its old content until then. An open
 * descriptor in fd_ marks a temporary that is still owned: a writer destroyed before commit
 * removes it, while a committed or moved-from one touches nothing.
 */
#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace foundation {

namespace {

// An open descriptor closed when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  // A copy would close the same descriptor a second time, perhaps after it has been reused for
  // another file.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and says whether the close succeeded (it can report a late write error).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A hidden name beside `target` that is hard to guess; `open` proves it unused with O_EXCL.
// Drawn from the kernel, not from the process's random source, which tests may seed.
std::filesystem::path temporaryName(const std::filesystem::path& directory, const std::filesystem::path& target) {
  static std::atomic<unsigned long long> counter{0};
  unsigned long long bits = 0;
  // Without GRND_NONBLOCK the call could block while the kernel's random pool is not ready. A
  // failed call falls back to a counter mixed with the process id, which still changes from one
  // attempt to the next.
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) bits = counter.fetch_add(1) ^ ::getpid();
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%016llx", bits);
  return directory / ("." + target.filename().string() + std::string(kPartialWriteMark) + suffix);
}

}  // namespace

// A name already taken is replaced by a new one, up to 100 times; any other error ends the attempt
// at once. The umask still applies to mode.
Result<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& target, unsigned mode) {
  const std::filesystem::path directory = target.parent_path().empty() ? "." : target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary = temporaryName(directory, target);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd >= 0) return AtomicFileWriter(target, std::move(temporary), fd);
    if (errno != EEXIST) return Error{"cannot write " + target.string() + " (create): " + std::strerror(errno)};
  }
  return Error{"cannot write " + target.string() + " (create): " + std::strerror(EEXIST)};
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

// Does nothing once fd_ is -1, so it can run again after a commit, a move or an earlier failure.
void AtomicFileWriter::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

// The error number is passed by value because the close and unlink in discard may overwrite errno.
// Afterwards the writer is closed, so later writes and commit return an error.
Status AtomicFileWriter::fail(const char* step, int error) {
  discard();
  return Error{"cannot write " + target_.string() + " (" + step + "): " + std::strerror(error)};
}

Status AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Error{"cannot write " + target_.string() + ": the file is closed"};
  std::size_t written = 0;
  // The system call may take fewer bytes than offered: if it accepts 6 of 10, the next round
  // offers the remaining 4 from offset 6.
  while (written < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  return okStatus();
}

Status AtomicFileWriter::write(std::string_view text) {
  return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Status AtomicFileWriter::commit(Durability durability) {
  if (fd_ < 0) return Error{"cannot write " + target_.string() + ": the file is closed"};
  const bool synced = durability == Durability::synced;
  // The data must reach the disk before the rename, or a power loss could leave the target's name
  // on a file whose content is missing.
  if (synced && ::fsync(fd_) != 0) return fail("fsync", errno);
  // Ownership ends before the close, since on Linux even a failed close can release the
  // descriptor, and closing it again could hit another file. discard would now return early, so
  // the error paths below unlink by hand.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(temporary_.c_str());
    return Error{"cannot write " + target_.string() + " (close): " + std::strerror(saved)};
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary_.c_str());
    return Error{"cannot write " + target_.string() + " (rename): " + std::strerror(saved)};
  }
  if (synced) {
    // Make the rename itself durable.
    const std::filesystem::path directory = target_.parent_path().empty() ? "." : target_.parent_path();
    int dirfd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
      ::fsync(dirfd);
      ::close(dirfd);
    }
  }
  return okStatus();
}

Status writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, unsigned mode) {
  VELORA_TRY(auto file, AtomicFileWriter::create(target, mode));
  VELORA_TRY(file.write(bytes));
  return file.commit();
}

Status writeFileAtomically(const std::filesystem::path& target, std::string_view text, unsigned mode) {
  return writeFileAtomically(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), mode);
}

Result<std::string> readWholeFile(const std::filesystem::path& file, std::size_t limit) {
  auto failure = [&](const std::string& why) { return Error{"cannot read " + file.string() + ": " + why}; };
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
  OpenFile in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return failure(std::strerror(errno));
  struct stat info {};
  // Asking the open descriptor, not the path, means the file checked is the one read, even if the
  // path is replaced meanwhile.
  if (::fstat(in.get(), &info) != 0) return failure(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return failure("not a regular file");
  auto tooLarge = [&] {
    return failure("larger than the " + std::to_string(limit) + " bytes this program reads from such a file");
  };
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return tooLarge();
  std::string content;
  content.resize(static_cast<std::size_t>(info.st_size));
  std::size_t have = 0;
  // The file may grow while it is read: read on until the end, and never past the limit. Once
  // the size it had is read, a small read says whether there is more before the content grows.
  for (;;) {
    if (have == content.size()) {
      char probe[4096];
      ssize_t n = ::read(in.get(), probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        return failure(std::strerror(errno));
      }
      if (n == 0) break;
      content.append(probe, static_cast<std::size_t>(n));
      have = content.size();
      if (have > limit) return tooLarge();
      // The buffer may reach one byte past the limit, so that an oversized file shows itself. With
      // limit 100 and a file that grew from 10 to 15 bytes, the size becomes min(101, max(30,
      // 4096)) = 101; filling all 101 means too large.
      content.resize(std::min(limit + 1, std::max<std::size_t>(content.size() * 2, 4096)));
    }
    ssize_t n = ::read(in.get(), content.data() + have, content.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(std::strerror(errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) return tooLarge();
  content.resize(have);
  return content;
}

}  // namespace foundation
