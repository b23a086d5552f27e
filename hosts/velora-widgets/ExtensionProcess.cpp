/*
 * Runs the widget extension in a child process and turns its socket packets into calls of the
 * board's handlers. A request goes through send(), which starts the process if needed and records
 * the request with a timer in waiting_. The answer comes back through packetReady, onPacket and
 * received, which clears the record before it calls a handler. waiting_ is keyed by slot, with -1
 * for the list of widgets, so a slot has at most one request recorded. The end of the process
 * arrives in onExit, which fails the recorded requests or sends them again.
 */
#include "ExtensionProcess.h"

#include <glib-unix.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Timers.h"
#include "WidgetProcess.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "foundation/Process.h"
#include "gtk/Texture.h"

namespace board {

using nlohmann::json;

namespace {

// Both output streams share this limit: the 21st line pushes out the oldest.
constexpr std::size_t kKeptOutputLines = 20;
constexpr const char* kLogDomain = "velora-widgets";

// Takes a wait status as waitpid gives it. sigabbrev_np leaves out the "SIG" prefix and returns
// null for a number it does not know, so signal 6 reads "SIGABRT" and an unknown one stays a
// number.
std::string exitDescription(int status) {
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    const char* name = sigabbrev_np(signal);
    return std::string("it stopped on signal ") + (name ? std::string("SIG") + name : std::to_string(signal));
  }
  if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
  return "it ended";
}

// What the board has to say about its extension: on GLib's log, beside the extension's lines.
void logLine(GLogLevelFlags level, const std::string& line) {
  // The line goes in as an argument, not as the format, so a percent sign in the extension's
  // output is printed as it stands.
  g_log_structured(kLogDomain, level, "MESSAGE", "%s", line.c_str());
}

// "the timeline request of Kind", for the board's messages.
std::string describe(const hostcore::ProcessRequest& request) {
  if (std::holds_alternative<hostcore::ListRequest>(request)) return "the list of widgets";
  const auto* draw = std::get_if<hostcore::DrawRequest>(&request);
  if (!draw) return "the request";
  if (!draw->ask) return "the redraw request of the widget";
  return "the " + draw->ask->request + " request of " + draw->ask->kind;
}

}  // namespace

ExtensionProcess::ExtensionProcess(Options options, Handlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)) {
  const char* trace = std::getenv("VELORA_WIDGETS_TRACE");
  // Unset, empty and "0" all leave tracing off; other values turn it on.
  trace_ = trace && *trace && std::string(trace) != "0";
  if (!options_.library.empty())
    libraryWatch_ = std::make_unique<LibraryWatch>(options_.library, [this] {
      logLine(G_LOG_LEVEL_INFO, "the photo library changed; starting the widget extension afresh");
      // The restart comes before the handler, so that what the board asks in libraryChanged goes
      // to the new process.
      restart();
      if (handlers_.libraryChanged) handlers_.libraryChanged();
    });
}

// Timers and sources carry a pointer to this object, so they go first. The child watch is removed
// before waitpid, so that GLib does not reap the same child. No handler is called for requests
// still waiting.
ExtensionProcess::~ExtensionProcess() {
  for (auto& [slot, waiting] : waiting_) cancelTimer(waiting.timeout);
  if (childSource_) g_source_remove(childSource_);
  closeChannels();
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Does nothing when a process runs. A failed start is reported once here for slot -1, and send()
// then adds a failure for the slot that asked.
bool ExtensionProcess::ensureRunning() {
  if (pid_ > 0) return true;
  hostcore::WidgetProcessCommand command{options_.widgetHost, options_.module, options_.library,
                                         std::nullopt,        options_.speed,  options_.idleSeconds};
  // Read at each start, so a process started later begins at the simulated time of that moment.
  if (options_.simulatedNow) command.now = options_.simulatedNow();
  auto started = hostcore::startWidgetProcess(command);
  if (!started) {
    handlers_.failed(-1, started.error().message);
    return false;
  }
  ++starts_;
  pid_ = started->pid;
  socket_ = std::move(started->socket);
  // Lines of an earlier process must not explain the end of this one.
  lastLines_.clear();
  // After a timeout, restart() may retire the process before its exit is seen, and onExit then
  // never clears this. Left set, it would make the end of the new process look like that old hang.
  killedFor_.reset();
  socketSource_ = g_unix_fd_add(socket_.get(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), packetReady, this);
  watch(output_, std::move(started->output));
  watch(errors_, std::move(started->errors));
  childSource_ = g_child_watch_add(pid_, childExited, this);
  if (trace_) foundation::Log::diagnosticf("started the widget extension (process %d)", pid_);
  return true;
}

// The source keeps the address of the stream, which is a member, so closeChannels must remove it
// before the object goes. Half a line left from an earlier process is dropped.
void ExtensionProcess::watch(Stream& stream, hostcore::UniqueFd fd) {
  stream.fd = std::move(fd);
  stream.partial.clear();
  stream.source = g_unix_fd_add(stream.fd.get(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), streamReady, &stream);
}

void ExtensionProcess::send(int slot, const hostcore::ProcessRequest& request) {
  // What cannot be sent fails at once, with its reason.
  if (const auto* draw = std::get_if<hostcore::DrawRequest>(&request); draw && draw->ask)
    if (auto checked = hostcore::checkAsk(*draw->ask); !checked) {
      // An earlier request of the slot is given up too, so its timer cannot stop the process
      // later.
      answered(slot);
      handlers_.failed(slot, checked.error().message);
      return;
    }
  if (!ensureRunning()) {
    // For slot -1 ensureRunning has already reported the failure.
    if (slot >= 0) handlers_.failed(slot, "the widget extension could not be started");
    return;
  }
  json message = hostcore::encode(request);
  // A ForgetRequest gets no answer here, so it is neither recorded nor timed. Others are recorded
  // before the packet is sent, so that onExit finds them even when sending fails.
  if (!std::holds_alternative<hostcore::ForgetRequest>(request)) {
    auto& waiting = waiting_[slot];
    // A newer request for the same slot takes the place of the older one, whose timer must not go
    // on counting against it.
    cancelTimer(waiting.timeout);
    waiting.what = describe(request);
    waiting.request = request;
    waiting.timeout = startTimer(options_.timeoutSeconds, [this, slot] { onTimeout(slot); });
  }
  if (trace_) foundation::Log::diagnosticf("to the extension: %s", foundation::jsonText(message).c_str());
  // A process that is going away: its exit asks again or fails what is waiting.
  if (auto sent = hostcore::sendPacket(socket_.get(), message); !sent)
    logLine(G_LOG_LEVEL_INFO, "the widget extension: " + sent.error().message);
}

void ExtensionProcess::listWidgets() { send(-1, hostcore::ListRequest{}); }

void ExtensionProcess::request(int slot, const std::string& kind, const std::string& family, const std::string& request,
                               const std::vector<std::string>& parameters, double scale, bool dark) {
  send(slot, hostcore::DrawRequest{false, slot, hostcore::WidgetAsk{kind, family, request, parameters}, scale, dark});
}

void ExtensionProcess::redraw(int slot, const std::string& kind, const std::string& family,
                              const std::vector<std::string>& parameters, double scale, bool dark) {
  // The leading true marks a redraw. The ask travels with it so that a process without entries for
  // the slot knows what to request.
  send(slot, hostcore::DrawRequest{true, slot, hostcore::WidgetAsk{kind, family, "timeline", parameters}, scale, dark});
}

void ExtensionProcess::forget(int slot) {
  // Drops the record first, so a later exit does not send the forgotten request again. Without a
  // process there is nothing to tell, and none is started for it.
  answered(slot);
  if (pid_ > 0) send(slot, hostcore::ForgetRequest{slot});
}

// retire() sets pid_ to 0, so the first request askAgain sends starts the new process. With
// nothing waiting, none starts until the next request.
void ExtensionProcess::restart() {
  if (pid_ <= 0) return;
  retire();
  auto waiting = std::move(waiting_);
  waiting_.clear();
  askAgain(std::move(waiting));
}

void ExtensionProcess::answered(int slot) {
  if (auto found = waiting_.find(slot); found != waiting_.end()) {
    cancelTimer(found->second.timeout);
    waiting_.erase(found);
  }
}

void ExtensionProcess::onPacket() {
  auto packet = hostcore::receivePacket(socket_.get());
  // A failed read and a closed socket are treated alike.
  if (!packet || !*packet) {
    // Closed or broken: the child watch reports the end; packetReady removes this source.
    socketSource_ = 0;
    return;
  }
  auto reply = hostcore::decodeReply((*packet)->message);
  // An unreadable answer names no slot, so its request stays in waiting_ until its timer or the
  // end of the process settles it.
  if (!reply) {
    logLine(G_LOG_LEVEL_WARNING, "the widget extension sent an answer that cannot be read: " + reply.error().message);
    return;
  }
  received(std::move(*reply), std::move((*packet)->fds));
}

// In each branch answered() runs before the handler. A handler may ask for the same slot again at
// once, and clearing the record afterwards would cancel that new request.
void ExtensionProcess::received(hostcore::ProcessReply reply, std::vector<hostcore::UniqueFd> fds) {
  if (auto* list = std::get_if<hostcore::WidgetList>(&reply)) {
    answered(-1);
    handlers_.widgets(std::move(list->widgets));
  } else if (auto* error = std::get_if<hostcore::ProcessError>(&reply)) {
    // An error without a slot counts against the list of widgets.
    int slot = error->slot.value_or(-1);
    answered(slot);
    handlers_.failed(slot, error->message);
  } else {
    auto& message = std::get<hostcore::Outcome>(reply);
    // Traced before answered(), because the trace takes the request's description from waiting_.
    if (trace_) traceOutcome(message);
    answered(message.slot);
    DrawnOutcome outcome{message.slot,
                         message.request,
                         std::move(message.faults),
                         message.completionCalls,
                         message.policy,
                         message.seconds,
                         message.drawSeconds,
                         message.nextReload,
                         {}};
    for (std::size_t index = 0; index < message.entries.size(); ++index) {
      auto& item = message.entries[index];
      DrawnEntry entry{item.date, item.scale, {}, std::move(item.widgetURL), std::move(item.links)};
      // Descriptors match entries by position. With three entries and two descriptors, the third
      // entry is still delivered, with a fault added to the outcome.
      if (index < fds.size()) {
        auto mapped = hostcore::SharedPixels::map(fds[index], item.width, item.height);
        if (mapped) {
          // The texture keeps the mapping until GDK is done with it.
          auto pixels = std::make_shared<const hostcore::SharedPixels>(std::move(*mapped));
          std::size_t bytes = static_cast<std::size_t>(pixels->stride()) * pixels->height();
          entry.texture = velora_gtk::textureOfKept(pixels->data(), bytes, pixels->width(), pixels->height(),
                                                    pixels->stride(), pixels);
        } else {
          outcome.faults.push_back(mapped.error().message);
        }
      } else {
        outcome.faults.push_back("an entry came without its pixels");
      }
      outcome.entries.push_back(std::move(entry));
    }
    handlers_.drawn(std::move(outcome));
  }
}

// "from the extension: the timeline request of K (slot 3): 1 entries; opens Velora://..."
void ExtensionProcess::traceOutcome(const hostcore::Outcome& outcome) const {
  auto waiting = waiting_.find(outcome.slot);
  std::string text = (waiting != waiting_.end() ? waiting->second.what : std::string("an outcome")) + " (slot " +
                     std::to_string(outcome.slot) + "): " + std::to_string(outcome.entries.size()) + " entries";
  std::string opens;
  for (const auto& entry : outcome.entries) {
    if (entry.widgetURL) opens += " " + *entry.widgetURL;
    for (const auto& link : entry.links) opens += " " + link.url;
  }
  if (!opens.empty()) text += "; opens" + opens;
  foundation::Log::diagnosticf("from the extension: %s", text.c_str());
}

// Bytes after the last newline wait in partial for the next call: "ab" newline "cd" logs "ab" and
// keeps "cd". Empty lines are skipped.
void ExtensionProcess::read(Stream& stream) {
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(stream.fd.get(), buffer, sizeof buffer);
    if (got <= 0) break;
    stream.partial.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = stream.partial.find('\n')) != std::string::npos;) {
      if (end > 0) {
        std::string line = stream.partial.substr(0, end);
        logLine(stream.level, line);
        lastLines_.push_back(std::move(line));
        if (lastLines_.size() > kKeptOutputLines) lastLines_.pop_front();
      }
      stream.partial.erase(0, end + 1);
    }
  }
}

void ExtensionProcess::onTimeout(int slot) {
  auto found = waiting_.find(slot);
  if (found == waiting_.end()) return;
  // This timer has fired, so there is nothing left to cancel under its id.
  found->second.timeout = 0;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", options_.timeoutSeconds);
  // Only notes the reason and sends the signal; onExit fails the slot. Until then pid_ stays set,
  // so requests sent meanwhile are recorded and asked again after the exit.
  killedFor_ = {slot, found->second.what + " did not return within " + seconds + " s"};
  foundation::Log::diagnosticf("%s; stopping the widget extension", killedFor_->second.c_str());
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

void ExtensionProcess::onExit(int status) {
  childSource_ = 0;
  // Must come before closeChannels, which would discard the unread output and with it a "Fatal
  // error: " line.
  read(output_);  // what it wrote last tells why
  read(errors_);
  closeChannels();
  pid_ = 0;  // reaped: GLib waits for the child before it calls a child watch
  if (killedFor_) {
    // Stopped for one hung request: that one fails, the others are asked again.
    auto [hung, reason] = *killedFor_;
    killedFor_.reset();
    auto waiting = std::move(waiting_);
    waiting_.clear();
    // If slot 2 hung while slot 5 waited, 2 fails and 5 is sent again. The slot is missing when
    // its answer was still read after the kill, and then nothing fails.
    if (auto found = waiting.find(hung); found != waiting.end()) {
      cancelTimer(found->second.timeout);
      waiting.erase(found);
      handlers_.failed(hung, reason);
    }
    return askAgain(std::move(waiting));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // Ended by itself after being idle: the normal end. A request it had not taken yet goes
    // to a new one.
    logLine(G_LOG_LEVEL_DEBUG, "the widget extension ended after being idle");
    auto waiting = std::move(waiting_);
    waiting_.clear();
    return askAgain(std::move(waiting));
  }
  std::string why = "the widget extension stopped: " + exitDescription(status);
  // Searched from the newest line back, matching only at the start of a line. The prefix is 13
  // characters long, so substr(13) leaves just the message.
  for (auto line = lastLines_.rbegin(); line != lastLines_.rend(); ++line)
    if (line->rfind("Fatal error: ", 0) == 0) {
      why += " (" + line->substr(13) + ")";
      break;
    }
  failAll(why);
}

// The running process is let go: its channels close (so it ends, as when the board goes) and
// its end is reaped without a word (by GLib, before the watch's empty callback).
void ExtensionProcess::retire() {
  if (childSource_) g_source_remove(childSource_);
  childSource_ = 0;
  closeChannels();
  g_child_watch_add(
      pid_, [](GPid, gint, gpointer) {}, nullptr);
  // Cleared last, since the watch above needs the old id.
  pid_ = 0;
}

// Takes the map by value because send() fills waiting_ anew. Timers are cancelled first: an old
// one would find the new request under the same slot and count it as hung. Each request gets the
// full timeout again.
void ExtensionProcess::askAgain(std::map<int, Waiting> waiting) {
  for (auto& [slot, item] : waiting) cancelTimer(item.timeout);
  for (auto& [slot, item] : waiting) send(slot, item.request);
}

// The map is moved out first, so a handler that asks again adds to an empty waiting_ and not to
// the map being walked.
void ExtensionProcess::failAll(const std::string& reason) {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& [slot, item] : waiting) {
    cancelTimer(item.timeout);
    handlers_.failed(slot, reason);
  }
}

// Each source is removed before its descriptor closes, so GLib never polls a closed one. The ids
// are zeroed, which makes a second call harmless.
void ExtensionProcess::closeChannels() {
  for (Stream* stream : {&output_, &errors_}) {
    if (stream->source) g_source_remove(stream->source);
    stream->source = 0;
    stream->fd = hostcore::UniqueFd();
  }
  if (socketSource_) g_source_remove(socketSource_);
  socketSource_ = 0;
  socket_ = hostcore::UniqueFd();
}

gboolean ExtensionProcess::packetReady(gint, GIOCondition, gpointer self) {
  auto* process = static_cast<ExtensionProcess*>(self);
  process->onPacket();
  // onPacket zeroes the id when the socket has ended; returning G_SOURCE_REMOVE then lets GLib
  // drop the source.
  return process->socketSource_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean ExtensionProcess::streamReady(gint, GIOCondition condition, gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  stream->owner->read(*stream);
  // After a hang-up the source would fire without end. Its id is zeroed so that closeChannels does
  // not remove it a second time.
  if (condition & (G_IO_HUP | G_IO_ERR)) {
    stream->source = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void ExtensionProcess::childExited(GPid, gint status, gpointer self) {
  static_cast<ExtensionProcess*>(self)->onExit(status);
}

}  // namespace board
