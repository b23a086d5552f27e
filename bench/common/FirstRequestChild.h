#pragma once
// A first request is timed in a fresh process: the benchmark runs its own program again with
// kFirstRequestChildFlag, a pipe and the benchmark's own arguments (what the child is to do),
// the child does it and sends back one report (a trivially copyable struct of the
// benchmark's own). The request is timed alone and with the process's start: from the fork to
// the request's end, which takes in the exec, the dynamic loader, static constructors and
// imaging::start (the child's ChildStart, on the machine's monotonic clock).
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace bench {

inline constexpr const char* kFirstRequestChildFlag = "--first-request-child";

// CLOCK_MONOTONIC in seconds: one clock for the parent and its children.
inline double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The child's start, in its report: when its main began, how long imaging::start took, and when
// the first request ended (monotonicSeconds()).
struct ChildStart {
  double mainAt = 0;
  double imagingStartMs = 0;
  double requestEndedAt = 0;
};

// The moments a benchmark's main records before it knows whether it is a child.
inline ChildStart& childStart() {
  static ChildStart start;
  return start;
}

// Starts this program as a child (`<program> --first-request-child <fd> <arguments>...`) and
// reads its report; `forkedAt`, when given, gets the moment of the fork (monotonicSeconds()).
// False when the child could not start, sent no whole report, or did not exit with 0.
template <class Report>
bool runFirstRequestChild(Report& report, const std::vector<std::string>& arguments = {}, double* forkedAt = nullptr) {
  static_assert(std::is_trivially_copyable_v<Report>);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Built before fork: the child only closes, execs or exits (other threads may hold locks).
  const std::string fd = std::to_string(fds[1]);
  std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(kFirstRequestChildFlag),
                          const_cast<char*>(fd.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (forkedAt) *forkedAt = monotonicSeconds();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  const bool got = read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the child: sends the report to the parent; the child's exit status.
template <class Report>
int sendFirstRequestReport(int fd, const Report& report) {
  static_assert(std::is_trivially_copyable_v<Report>);
  return write(fd, &report, sizeof report) == static_cast<ssize_t>(sizeof report) ? 0 : 1;
}

}  // namespace bench
