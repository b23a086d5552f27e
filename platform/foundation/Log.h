#pragma once
// Log: the three channels a process writes to.
//  - console: the extension's log lines on standard output, one line per call, items joined
//    by single blanks (logLine("after date", date) -> "after date 2026-...").
//  - system: printf-style lines for the system log (syslog(3) under the name set with
//    setSystemLogName), formats with %@ (a text), %f, %i, %d (numbers), %% (a percent sign).
//  - diagnostic: the platform's and the hosts' own messages to people, on standard error.
// Every call emits one whole line; lines from different threads never interleave.
// Thread-safe. Tests read what was logged through LogCapture instead of the real outputs.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Export.h"

namespace foundation {

enum class LogChannel { console, system, diagnostic };

struct LogRecord {
  LogChannel channel;
  std::string text;
};

class VELORA_EXPORT Log {
 public:
  static void console(std::string text);
  static void diagnostic(std::string text);
  static void system(std::string text);
  // A diagnostic line from a printf format (no trailing newline), checked by the compiler.
  static void diagnosticf(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The name under which system-log lines are sent (the extension's name). Default "velora".
  static void setSystemLogName(std::string name);
  // When on, system-log lines are also written to standard error (hosts turn this on so a
  // person sees them without a system log daemon).
  static void setEchoSystemLog(bool on);

  // Where every record goes instead of standard output, standard error and the system log:
  // a desktop program routes its log to its toolkit's (the GTK programs pass
  // velora_gtk::sendToGLibLog, hosts/gtk/GLibLog.h, for GLib's structured logging). Set from
  // main before other threads log; an empty sink restores the standard outputs. The sink is
  // called on the logging thread, one record at a time, never two at once; it must not log
  // through Log itself. A LogCapture still takes the records while it lives.
  using Sink = std::function<void(const LogRecord&)>;
  static void setSink(Sink sink);
};

// One argument of a system-log format.
using LogArgument = std::variant<std::string, double, long long>;

// Formats `format` with `arguments`: %@ takes any argument as text, %f a number ("%f"),
// %i and %d an integer; %% is a percent sign. Missing arguments format as "(null)".
VELORA_EXPORT std::string formatLog(std::string_view format, std::initializer_list<LogArgument> arguments);

// The system-log call of the extensions: NSLog("Bias vsl %f", {bias}).
VELORA_EXPORT void NSLog(std::string_view format, std::initializer_list<LogArgument> arguments = {});

// Text forms of the values that log lines join.
inline std::string describe(const std::string& text) { return text; }
inline std::string describe(std::string_view text) { return std::string(text); }
inline std::string describe(const char* text) { return text ? text : "nil"; }
inline std::string describe(bool value) { return value ? "true" : "false"; }
inline std::string describe(int value) { return std::to_string(value); }
inline std::string describe(long value) { return std::to_string(value); }
inline std::string describe(long long value) { return std::to_string(value); }
inline std::string describe(unsigned long value) { return std::to_string(value); }
VELORA_EXPORT std::string describe(double value);
inline std::string describe(float value) { return describe(static_cast<double>(value)); }
inline std::string describe(const Date& date) { return date.description(); }
// A list of texts in the printed list form: ["a", "b"].
VELORA_EXPORT std::string describe(const std::vector<std::string>& texts);

// Console line of the items joined by single blanks.
template <class... Items>
void logLine(const Items&... items) {
  std::string line;
  bool first = true;
  ((line += (first ? "" : " "), line += describe(items), first = false), ...);
  Log::console(std::move(line));
}

// Captures every record while it lives (nothing reaches the real outputs meanwhile).
// Captures nest: the innermost one receives. Thread-safe.
class VELORA_EXPORT LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  std::vector<std::string> lines(LogChannel channel) const;
  std::vector<std::string> consoleLines() const { return lines(LogChannel::console); }
  std::vector<std::string> systemLines() const { return lines(LogChannel::system); }
  std::vector<std::string> diagnostics() const { return lines(LogChannel::diagnostic); }
  // How many lines of `channel` equal `text`.
  std::size_t count(LogChannel channel, std::string_view text) const;
  bool contains(LogChannel channel, std::string_view text) const { return count(channel, text) > 0; }
  void clear();

  struct Store;

 private:
  std::shared_ptr<Store> store_;
};

}  // namespace foundation
