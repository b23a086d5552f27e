/*
 * Routes each log record to one receiver: the newest living LogCapture, else the sink, else the
 * real output of its channel. The logging calls all end in emit, which holds the state's mutex
 * during the whole delivery, so records go out one at a time. The setters and the captures change
 * the same state under that mutex, while the formatting functions only build text and need no
 * lock.
 */
#include "foundation/Log.h"

#include <syslog.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "foundation/ThreadAnnotations.h"

namespace foundation {

// Owned jointly by a LogCapture and the state's list. It has its own mutex, so reading a capture
// does not take the state's; emit locks the state first and then the store, and new code must keep
// that order.
struct LogCapture::Store {
  mutable Mutex mutex;
  std::vector<LogRecord> records GUARDED_BY(mutex);
};

namespace {

struct LogState {
  Mutex mutex;
  std::vector<std::shared_ptr<LogCapture::Store>> captures GUARDED_BY(mutex);
  std::string systemName GUARDED_BY(mutex) = "velora";
  bool syslogOpen GUARDED_BY(mutex) = false;
  bool echoSystem GUARDED_BY(mutex) = false;
  Log::Sink sink GUARDED_BY(mutex);
};

LogState& state() {
  static LogState instance;
  return instance;
}

void emit(LogChannel channel, std::string text) {
  LogState& s = state();
  MutexLock lock(s.mutex);
  if (!s.captures.empty()) {
    auto& store = *s.captures.back();
    MutexLock storeLock(store.mutex);
    store.records.push_back({channel, std::move(text)});
    return;
  }
  if (s.sink) {
    // The state's mutex is still held here, so a sink that logged through Log would try to lock it
    // a second time on the same thread.
    s.sink(LogRecord{channel, std::move(text)});
    return;
  }
  switch (channel) {
    case LogChannel::console:
      // The newline is joined to the text first, so that the line goes out in a single write.
      text += '\n';
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
      break;
    case LogChannel::diagnostic:
      text += '\n';
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
      break;
    case LogChannel::system:
      if (!s.syslogOpen) {
        // The C library may keep this pointer instead of a copy, so systemName must not change
        // while the log is open.
        openlog(s.systemName.c_str(), LOG_PID, LOG_USER);
        s.syslogOpen = true;
      }
      // The fixed "%s" prints the text as it is; a percent sign in it is not taken for a format.
      syslog(LOG_NOTICE, "%s", text.c_str());
      if (s.echoSystem) {
        std::string echoed = s.systemName + ": " + text + '\n';
        std::fwrite(echoed.data(), 1, echoed.size(), stderr);
        std::fflush(stderr);
      }
      break;
  }
}

}  // namespace

void Log::console(std::string text) { emit(LogChannel::console, std::move(text)); }
void Log::diagnostic(std::string text) { emit(LogChannel::diagnostic, std::move(text)); }
void Log::system(std::string text) { emit(LogChannel::system, std::move(text)); }

void Log::diagnosticf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  // Formatting runs twice, first to measure and then to write. The first run uses up its argument
  // list, so the second needs a copy.
  std::va_list again;
  va_copy(again, arguments);
  int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte is the string's own terminator, which vsnprintf overwrites with a NUL. If
  // measuring fails, the length is negative and an empty line is logged.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  emit(LogChannel::diagnostic, std::move(text));
}

void Log::setSystemLogName(std::string name) {
  MutexLock lock(state().mutex);
  // Closed before the name is replaced, since the open log may point into the old one. The next
  // system line opens it again under the new name.
  if (state().syslogOpen) {
    closelog();
    state().syslogOpen = false;
  }
  state().systemName = std::move(name);
}

void Log::setEchoSystemLog(bool on) {
  MutexLock lock(state().mutex);
  state().echoSystem = on;
}

void Log::setSink(Sink sink) {
  MutexLock lock(state().mutex);
  state().sink = std::move(sink);
}

std::string describe(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text = buffer;
  // Marks whole numbers as floating: 3 becomes "3.0", while "2.5", "1e+20", "inf" and "nan" each
  // hold one of these characters and stay as they are.
  if (text.find_first_of(".einn") == std::string::npos) text += ".0";
  return text;
}

std::string describe(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += '"' + texts[i] + '"';
  }
  return out + "]";
}

std::string formatLog(std::string_view format, std::initializer_list<LogArgument> arguments) {
  std::string out;
  auto next = arguments.begin();
  // Hands out the arguments in order, then null once they run out; surplus arguments are ignored.
  auto take = [&]() -> const LogArgument* { return next == arguments.end() ? nullptr : &*next++; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A percent sign at the very end has no letter after it and is kept as text.
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    char spec = format[++i];
    if (spec == '%') {
      out += '%';
      continue;
    }
    const LogArgument* argument = take();
    if (!argument) {
      out += "(null)";
      continue;
    }
    char buffer[64];
    switch (spec) {
      case '@':
        if (auto* text = std::get_if<std::string>(argument))
          out += *text;
        else if (auto* number = std::get_if<double>(argument))
          out += describe(*number);
        else
          out += std::to_string(std::get<long long>(*argument));
        break;
      case 'f': {
        // An integer is widened, so 3 prints as "3.000000"; a text counts as 0.
        double v = std::holds_alternative<double>(*argument)      ? std::get<double>(*argument)
                   : std::holds_alternative<long long>(*argument) ? static_cast<double>(std::get<long long>(*argument))
                                                                  : 0.0;
        std::snprintf(buffer, sizeof buffer, "%f", v);
        out += buffer;
        break;
      }
      case 'i':
      case 'd': {
        // A floating value is cut toward zero, 2.9 giving 2; a text counts as 0.
        long long v = std::holds_alternative<long long>(*argument) ? std::get<long long>(*argument)
                      : std::holds_alternative<double>(*argument)  ? static_cast<long long>(std::get<double>(*argument))
                                                                   : 0;
        out += std::to_string(v);
        break;
      }
      default:
        // An unknown letter is written back as it stood, but its argument has already been taken:
        // "%x %d" with 5 and 6 gives "%x 6".
        out += '%';
        out += spec;
        break;
    }
  }
  return out;
}

void NSLog(std::string_view format, std::initializer_list<LogArgument> arguments) {
  Log::system(formatLog(format, arguments));
}

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
  MutexLock lock(state().mutex);
  state().captures.push_back(store_);
}

LogCapture::~LogCapture() {
  MutexLock lock(state().mutex);
  auto& captures = state().captures;
  for (auto it = captures.begin(); it != captures.end(); ++it) {
    // Found by identity, not taken from the end, so captures may end in a different order than
    // they began.
    if (*it == store_) {
      captures.erase(it);
      break;
    }
  }
}

std::vector<LogRecord> LogCapture::records() const {
  MutexLock lock(store_->mutex);
  // A copy made under the lock; records that arrive later do not show in it.
  return store_->records;
}

std::vector<std::string> LogCapture::lines(LogChannel channel) const {
  MutexLock lock(store_->mutex);
  std::vector<std::string> out;
  for (auto& record : store_->records)
    if (record.channel == channel) out.push_back(record.text);
  return out;
}

std::size_t LogCapture::count(LogChannel channel, std::string_view text) const {
  MutexLock lock(store_->mutex);
  std::size_t n = 0;
  for (auto& record : store_->records)
    if (record.channel == channel && record.text == text) ++n;
  return n;
}

void LogCapture::clear() {
  MutexLock lock(store_->mutex);
  store_->records.clear();
}

}  // namespace foundation
