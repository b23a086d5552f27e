/*
 * Starts child programs with posix_spawn and waits for them. spawnProcess turns the options into
 * attributes and a list of file actions, which the child carries out in the order they were added,
 * and returns the pid with the parent's ends of the pipes. waitForExit then collects the raw
 * status, which describeExit puts into words; runProcess joins start and wait for callers that
 * need only success or failure.
 */
#include "foundation/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace foundation {

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  // Moving an object onto itself must do nothing: the close below would otherwise leave it holding
  // a closed descriptor. After a real move the source holds -1, so only one of the two closes the
  // number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// posix_spawn's attributes and file actions, released when dropped.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  // A copy would destroy the same actions and attributes a second time.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

Result<ChildProcess> spawnProcess(const std::vector<std::string>& arguments, const SpawnOptions& options) {
  if (arguments.empty()) return Error{"cannot start a program: no program named"};
  const std::string& program = arguments.front();
  auto failure = [&](const std::string& why) { return Error{"cannot start " + program + ": " + why}; };

  SpawnSetup setup;
  // Signals at their defaults, none blocked: the child starts as from a shell, whatever this
  // process ignores or blocks on its own threads.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  // The two signal sets take effect only with these flags.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Every descriptor the child gets is first copied above all the numbers it gets them under,
  // so that placing one never overwrites another's source and dup2 always clears
  // close-on-exec; then everything else above the standard streams is closed in the child.
  int above = 3;
  for (const auto& [source, target] : options.handOver) {
    if (target < 3) return failure("descriptor " + std::to_string(target) + " is a standard stream");
    // With targets 5 and 9 this ends at 10, so the copies get numbers from 10 up.
    above = std::max(above, target + 1);
  }
  std::vector<OwnedFd> copies;  // closed in the parent once the child has its own
  auto copyAbove = [&](int fd) -> Result<int> {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, above);
    if (copy < 0) return failure("descriptor " + std::to_string(fd) + ": " + std::strerror(errno));
    copies.emplace_back(copy);
    return copy;
  };

  ChildProcess child;
  auto stream = [&](SpawnOptions::Stream how, int number, OwnedFd& parentEnd) -> Status {
    switch (how) {
      case SpawnOptions::Stream::inherit:
        return okStatus();
      case SpawnOptions::Stream::null:
        posix_spawn_file_actions_addopen(&setup.actions, number, "/dev/null", number == 0 ? O_RDONLY : O_WRONLY, 0);
        return okStatus();
      case SpawnOptions::Stream::pipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return failure(std::string("a pipe: ") + std::strerror(errno));
        // The child reads its standard input and writes the other two, so it gets the read end
        // (ends[0]) for stream 0 and the write end otherwise; the parent keeps the opposite one.
        const bool childReads = number == 0;
        parentEnd = OwnedFd(childReads ? ends[1] : ends[0]);
        // Closed on leaving this case, and its copy when spawnProcess returns. If the parent kept
        // a write end open, it would never see end of file on the child's output.
        OwnedFd childEnd(childReads ? ends[0] : ends[1]);
        VELORA_TRY(int copy, copyAbove(childEnd.get()));
        posix_spawn_file_actions_adddup2(&setup.actions, copy, number);
        return okStatus();
      }
    }
    return okStatus();
  };
  VELORA_TRY(stream(options.input, 0, child.input));
  VELORA_TRY(stream(options.output, 1, child.output));
  VELORA_TRY(stream(options.errors, 2, child.errors));
  std::vector<bool> isTarget(static_cast<std::size_t>(above), false);
  for (const auto& [source, target] : options.handOver) {
    VELORA_TRY(int copy, copyAbove(source));
    posix_spawn_file_actions_adddup2(&setup.actions, copy, target);
    isTarget[static_cast<std::size_t>(target)] = true;
  }
  // Closes the gaps between the targets: with 5 and 9 these are 3, 4, 6, 7 and 8.
  for (int fd = 3; fd < above; ++fd)
    if (!isTarget[static_cast<std::size_t>(fd)]) posix_spawn_file_actions_addclose(&setup.actions, fd);
  // Must come after the dup2 actions, because it also closes the copies they read from.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, above);

  // The pointers lead into the caller's strings, which have to stay unchanged until the spawn call
  // returns. Both lists end with a null pointer.
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (options.environment) {
    for (const auto& item : *options.environment) envp.push_back(const_cast<char*>(item.c_str()));
    envp.push_back(nullptr);
  }
  // Without an environment in the options the child gets this process's own; an empty one gives it
  // no variables at all.
  char** environment = options.environment ? envp.data() : environ;
  int rc = options.searchPath
               ? posix_spawnp(&child.pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environment)
               : posix_spawn(&child.pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environment);
  // posix_spawn returns its error number and does not report through errno.
  if (rc != 0) return failure(std::strerror(rc));
  return child;
}

Result<int> waitForExit(pid_t pid) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid) return status;
    // A signal handled during the wait only starts it again. Other failures, such as a pid that
    // was already waited for, become an Error.
    if (errno != EINTR) return Error{"cannot wait for process " + std::to_string(pid) + ": " + std::strerror(errno)};
  }
}

std::string describeExit(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    // A child ended by SIGKILL reads "was killed by signal 9 (Killed)".
    const char* name = ::strsignal(WTERMSIG(status));
    return "was killed by signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (") + name + ")" : "");
  }
  return "ended with wait status " + std::to_string(status);
}

Result<bool> runProcess(const std::vector<std::string>& arguments, const SpawnOptions& options) {
  using Stream = SpawnOptions::Stream;
  // A child that fills a pipe nobody empties would block, and the wait below with it.
  if (options.input == Stream::pipe || options.output == Stream::pipe || options.errors == Stream::pipe)
    return Error{"runProcess: a pipe nobody reads"};
  VELORA_TRY(auto child, spawnProcess(arguments, options));
  VELORA_TRY(int status, waitForExit(child.pid));
  // A child that ran but failed or was killed gives false; an Error means it could not be started
  // or waited for.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace foundation
