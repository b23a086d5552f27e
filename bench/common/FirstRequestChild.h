#pragma once
// A first request is timed in a fresh process: the benchmark runs its own program again with
// kFirstRequestChildFlag and a pipe, the child makes the request and sends back one report
// (a trivially copyable struct of the benchmark's own).
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <type_traits>

namespace bench {

inline constexpr const char* kFirstRequestChildFlag = "--first-request-child";

// Starts this program as a child (`<program> --first-request-child <fd>`) and reads its report.
// False when the child could not start, sent no whole report, or did not exit with 0.
template <class Report>
bool runFirstRequestChild(Report& report) {
  static_assert(std::is_trivially_copyable_v<Report>);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl(self.c_str(), self.c_str(), kFirstRequestChildFlag, fd.c_str(), static_cast<char*>(nullptr));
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
