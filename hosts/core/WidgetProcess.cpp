/*
 * Assembles the child's command line, makes a socket pair, starts the child with one end and
 * returns the other end with the child's pid and two output pipes. Owning handles hold both ends,
 * so an early return closes them. The parent's copy of the child's end goes when the function
 * returns; while it stayed open, a read on the other end could not report that the child had gone.
 */
#include "WidgetProcess.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Process.h"

namespace hostcore {

namespace {
constexpr int kServedFd = 3;  // where the child finds its end of the socket

std::string number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Reads the current flags first, because F_SETFL replaces the whole set.
void setNonBlocking(const UniqueFd& fd) { ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK); }
}  // namespace

foundation::Result<WidgetProcess> startWidgetProcess(const WidgetProcessCommand& command) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
    return foundation::Error{std::string("cannot make a socket for the widget extension: ") + std::strerror(errno)};
  UniqueFd ours(pair[0]), theirs(pair[1]);

  std::vector<std::string> arguments = {command.widgetHost.string(), "serve", command.module.string(), "--socket",
                                        std::to_string(kServedFd)};
  if (!command.library.empty()) arguments.insert(arguments.end(), {"--library", command.library.string()});
  // The speed is passed only along with a start time, and only when it isn't 1: a start of 12.5 at
  // speed 2 gives "--now @12.500 --speed 2".
  if (command.now) {
    arguments.insert(arguments.end(), {"--now", number("@%.3f", *command.now)});
    if (command.speed != 1) arguments.insert(arguments.end(), {"--speed", number("%g", command.speed)});
  }
  if (command.idleSeconds) arguments.insert(arguments.end(), {"--idle", number("%g", *command.idleSeconds)});

  foundation::SpawnOptions spawn;
  spawn.output = foundation::SpawnOptions::Stream::pipe;
  spawn.errors = foundation::SpawnOptions::Stream::pipe;
  spawn.handOver = {{theirs.get(), kServedFd}};
  auto child = foundation::spawnProcess(arguments, spawn);
  if (!child) return foundation::Error{"cannot start the widget extension: " + child.error().message};
  // Only the pipes become non-blocking; the socket stays blocking, so receivePacket can wait on
  // it.
  setNonBlocking(child->output);
  setNonBlocking(child->errors);
  return WidgetProcess{child->pid, std::move(ours), std::move(child->output), std::move(child->errors)};
}

}  // namespace hostcore
