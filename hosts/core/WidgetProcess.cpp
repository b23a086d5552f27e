#include "WidgetProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace hostcore {

namespace {
constexpr int kServedFd = 3;  // where the child finds its end of the socket

std::string number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

foundation::Error failure(const std::string& what, int error) {
  return foundation::Error{"cannot start the widget extension: " + what + ": " + std::strerror(error)};
}

// Arranges the child's descriptors: the socket at 3, the pipe as standard output and error.
class ChildDescriptors {
 public:
  ChildDescriptors(int socket, int output) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, socket, kServedFd);
    posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, output, STDERR_FILENO);
  }
  ~ChildDescriptors() { posix_spawn_file_actions_destroy(&actions_); }
  ChildDescriptors(const ChildDescriptors&) = delete;
  ChildDescriptors& operator=(const ChildDescriptors&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};
}  // namespace

foundation::Result<WidgetProcess> startWidgetProcess(const WidgetProcessCommand& command) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return failure("a socket", errno);
  UniqueFd ours(pair[0]), theirs(pair[1]);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return failure("a pipe", errno);
  UniqueFd output(pipe[0]), childOutput(pipe[1]);
  ::fcntl(output.get(), F_SETFL, ::fcntl(output.get(), F_GETFL) | O_NONBLOCK);

  std::vector<std::string> arguments = {command.widgetHost.string(), "serve", command.module.string(), "--socket",
                                        std::to_string(kServedFd)};
  if (!command.library.empty()) arguments.insert(arguments.end(), {"--library", command.library.string()});
  if (command.now) {
    arguments.insert(arguments.end(), {"--now", number("@%.3f", *command.now)});
    if (command.speed != 1) arguments.insert(arguments.end(), {"--speed", number("%g", command.speed)});
  }
  if (command.idleSeconds) arguments.insert(arguments.end(), {"--idle", number("%g", *command.idleSeconds)});
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  ChildDescriptors descriptors(theirs.get(), childOutput.get());
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, command.widgetHost.c_str(), descriptors.get(), nullptr, argv.data(), environ);
  if (spawned != 0) return failure(command.widgetHost.string(), spawned);
  return WidgetProcess{pid, std::move(ours), std::move(output)};
}

}  // namespace hostcore
