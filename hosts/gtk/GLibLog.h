#pragma once
// The platform's log lines through GLib's structured logging (g_log_structured): the journal
// when the program runs from the desktop, standard error otherwise, never standard output.
//  - diagnostic lines (the platform's and the program's messages to people): G_LOG_LEVEL_MESSAGE,
//    always written;
//  - system-log lines (the extension's NSLog): G_LOG_LEVEL_INFO, and console lines (the
//    extension's own log): G_LOG_LEVEL_DEBUG; both written only when debug output is on
//    (G_MESSAGES_DEBUG naming the domain or "all", or setVerboseLog(true)).
// Each record carries the field VELORA_CHANNEL (console, system or diagnostic).
// Thread-safe, as GLib's logging is.
#include "foundation/Export.h"
#include "foundation/Log.h"

namespace velora_gtk {

// Sends one record to GLib's log under `domain` (the program's name). A program's main
// installs it as the platform log's sink, before other threads log:
//   foundation::Log::setSink([](const foundation::LogRecord& r) { sendToGLibLog("velora-open", r); });
VELORA_EXPORT void sendToGLibLog(const char* domain, const foundation::LogRecord& record);

// Sets how GLib's default writer writes, from a program's main: every line on standard error
// (or the journal), none on standard output; with `on` (a program's --verbose), the info and
// debug lines too.
VELORA_EXPORT void setVerboseLog(bool on);

}  // namespace velora_gtk
