#pragma once
// A first request is timed in a fresh process: the benchmark runs its own program again with
// kFirstRequestChildFlag, a pipe and the benchmark's own arguments (what the child is to do),
// the child does it and sends back one report (a trivially copyable struct of the
// benchmark's own).
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace bench {

inline constexpr const char* kFirstRequestChildFlag = "--first-request-child";

// Starts this program as a child (`<program> --first-request-child <fd> <arguments>...`) and
// reads its report. False when the child could not start, sent no whole report, or did not
// exit with 0.
template <class Report>
bool runFirstRequestChild(Report& report, const std::vector<std::string>& arguments = {}) {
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
