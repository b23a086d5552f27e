#pragma once
// Starting a widget extension in a process of its own: `widget-host serve MODULE --socket 3`
// with one end of a SOCK_SEQPACKET socket pair as its descriptor 3, spoken to over the other
// end (WidgetSocket.h, WidgetMessages.h). The child's standard output (the extension's log)
// and error (the host's messages) come back through pipes; its standard input is this
// process's (foundation::spawnProcess).
#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "WidgetSocket.h"
#include "foundation/Result.h"

namespace hostcore {

struct WidgetProcessCommand {
  std::filesystem::path widgetHost;  // the widget-host program
  std::filesystem::path module;
  std::filesystem::path library;  // empty: the extension's default library
  std::optional<double> now;      // a set clock's start (seconds since 1970), moving at `speed`
  double speed = 1;
  std::optional<double> idleSeconds;  // how long the process may go unasked (default: serve's own)
};

struct WidgetProcess {
  pid_t pid = 0;    // the caller waits for it (waitpid, or a GLib child watch)
  UniqueFd socket;  // close-on-exec
  UniqueFd output;  // the child's standard output, non-blocking, close-on-exec
  UniqueFd errors;  // the child's standard error, likewise
};

foundation::Result<WidgetProcess> startWidgetProcess(const WidgetProcessCommand& command);

}  // namespace hostcore
