#pragma once
// The serving mode: the extension in a process of its own, as the platform runs it. A program
// (the widget board) starts `widget-host serve MODULE --socket FD` with one end of a
// SOCK_SEQPACKET socket pair and asks over it for the bundle's widgets and for requests
// (hosts/core WidgetMessages.h). Each request runs on one of the host threads: the provider is called,
// every entry is drawn for the asked family, scale and appearance, and the pixels go back in
// shared memory. The main queue runs on the calling thread meanwhile and sleeps until it has
// work or a delayed task falls due; nothing polls. The process ends when the peer closes its end, or when it has been
// idle for `idleSeconds`.
#include "WidgetExtension.h"

namespace widgethost {

inline constexpr double kDefaultIdleSeconds = 30;

struct ServeOptions {
  int threads = 4;  // host threads calling providers
  // Clock seconds per real second, for a set clock (--now): it then moves from its start at
  // this speed (set afresh for each request and each delayed task), and delayed tasks fire on
  // its time.
  double speed = 1;
  // The process ends by itself (status 0) after this many seconds of real time with nothing
  // asked and nothing being worked on, as an extension's process does on the platform; the
  // program that started it starts a new one for its next request. 0: never.
  double idleSeconds = kDefaultIdleSeconds;
};

// REQUIRES: called on the main thread. Does not return: the process ends (status 0) when the
// peer closes the socket or when it has been idle, or 3 when the socket fails.
[[noreturn]] void serveWidgets(const hostcore::WidgetExtension& extension, int socket, const ServeOptions& options);

}  // namespace widgethost
