#pragma once
// Starting other programs: the one way the platform and the hosts spawn a child process. The
// program is run directly (no shell), with the parent's environment unless another is given,
// signals at their defaults and an empty signal mask. No descriptor of the parent reaches the
// child except its standard streams and the ones handed over by number. Thread-safe.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace foundation {

// An owned file descriptor, closed when dropped.
class VELORA_EXPORT OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  ~OwnedFd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives up ownership.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

struct SpawnOptions {
  // What one of the child's standard streams is.
  enum class Stream {
    inherit,  // the parent's
    null,     // /dev/null
    pipe      // a pipe whose other end the parent gets (ChildProcess)
  };
  Stream input = Stream::inherit;
  Stream output = Stream::inherit;
  Stream errors = Stream::inherit;
  // Descriptors of the parent given to the child under the numbers paired with them (3 and up).
  std::vector<std::pair<int, int>> handOver;
  // Look the program up in $PATH when its name has no slash.
  bool searchPath = false;
  // "NAME=value" items; none: the parent's environment.
  std::optional<std::vector<std::string>> environment;
};

struct ChildProcess {
  pid_t pid = -1;
  // The parent's ends of the pipes asked for (close-on-exec), else empty.
  OwnedFd input, output, errors;
};

// Starts `arguments[0]` with `arguments`. The child is not reaped here: the caller waits for
// it (waitForExit, or a main loop's child watch). An error names the program and the reason
// (a program that cannot be run is an error here, not an exit status).
VELORA_EXPORT Result<ChildProcess> spawnProcess(const std::vector<std::string>& arguments,
                                                const SpawnOptions& options = {});

// Waits for `pid` to end and gives its wait status (see describeExit).
VELORA_EXPORT Result<int> waitForExit(pid_t pid);

// "exited with status 2", "was killed by signal 9 (Killed)" for a wait status.
VELORA_EXPORT std::string describeExit(int status);

// Runs `arguments` to its end, streams as `options` says (pipes are not allowed: nothing
// would read them); true when it exited with status 0.
VELORA_EXPORT Result<bool> runProcess(const std::vector<std::string>& arguments, const SpawnOptions& options = {});

}  // namespace foundation
