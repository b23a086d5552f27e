#include "ExtensionProcess.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Timers.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "foundation/Process.h"

namespace board {

using nlohmann::json;

namespace {

constexpr int kServedFd = 3;  // where the child finds its end of the socket
constexpr std::size_t kKeptStderrLines = 20;

std::string exitDescription(int status) {
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    const char* name = sigabbrev_np(signal);
    return std::string("it stopped on signal ") + (name ? std::string("SIG") + name : std::to_string(signal));
  }
  if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
  return "it ended";
}

std::optional<ReloadPolicy> policyFrom(const json& value) {
  if (!value.is_object()) return std::nullopt;
  ReloadPolicy policy;
  policy.atEnd = value.value("kind", "atEnd") == "atEnd";
  policy.date = value.value("date", 0.0);
  return policy;
}

}  // namespace

ExtensionProcess::ExtensionProcess(Options options, Handlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)) {
  const char* trace = std::getenv("VELORA_WIDGETS_TRACE");
  trace_ = trace && *trace && std::string(trace) != "0";
}

ExtensionProcess::~ExtensionProcess() {
  for (auto& [slot, waiting] : waiting_) cancelTimer(waiting.timeout);
  if (childSource_) g_source_remove(childSource_);
  closeChannels();
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ExtensionProcess::ensureRunning() {
  if (pid_ > 0) return true;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    handlers_.failed(-1, std::string("cannot make a socket for the widget extension: ") + std::strerror(errno));
    return false;
  }
  widgethost::UniqueFd ours(pair[0]), theirs(pair[1]);

  std::vector<std::string> arguments = {options_.widgetHost.string(), "serve", options_.module.string(), "--socket",
                                        std::to_string(kServedFd)};
  if (!options_.library.empty()) arguments.insert(arguments.end(), {"--library", options_.library.string()});
  if (options_.simulatedNow)
    if (auto now = options_.simulatedNow()) {
      char text[64];
      std::snprintf(text, sizeof text, "@%.3f", *now);
      arguments.insert(arguments.end(), {"--now", text});
      if (options_.speed != 1) {
        std::snprintf(text, sizeof text, "%g", options_.speed);
        arguments.insert(arguments.end(), {"--speed", text});
      }
    }
  // The extension's own log (standard output) goes where the board's goes.
  foundation::SpawnOptions spawn;
  spawn.errors = foundation::SpawnOptions::Stream::pipe;
  spawn.handOver = {{theirs.get(), kServedFd}};
  auto child = foundation::spawnProcess(arguments, spawn);
  if (!child) {
    handlers_.failed(-1, "cannot start the widget extension: " + child.error().message);
    return false;
  }
  GPid pid = child->pid;
  int errPipe = child->errors.release();
  ++starts_;
  pid_ = pid;
  socket_ = std::move(ours);
  stderr_ = widgethost::UniqueFd(errPipe);
  ::fcntl(stderr_.get(), F_SETFL, ::fcntl(stderr_.get(), F_GETFL) | O_NONBLOCK);
  stderrLines_.clear();
  stderrPartial_.clear();
  killedFor_.reset();
  socketSource_ = g_unix_fd_add(socket_.get(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), packetReady, this);
  stderrSource_ = g_unix_fd_add(stderr_.get(), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), stderrReady, this);
  childSource_ = g_child_watch_add(pid_, childExited, this);
  return true;
}

void ExtensionProcess::send(int slot, const json& message) {
  if (!ensureRunning()) {
    if (slot >= 0) handlers_.failed(slot, "the widget extension could not be started");
    return;
  }
  std::string what = message.value("op", "") == "list" ? "the list of widgets"
                                                       : "the " + message.value("request", std::string("redraw")) +
                                                             " request of " + message.value("kind", "the widget");
  if (message.value("op", "") != "forget") {
    auto& waiting = waiting_[slot];
    cancelTimer(waiting.timeout);
    waiting.what = what;
    waiting.message = message;
    waiting.timeout = startTimer(options_.timeoutSeconds, [this, slot] { onTimeout(slot); });
  }
  if (trace_)
    foundation::Log::diagnosticf("velora-widgets: to the extension: %s", foundation::jsonText(message).c_str());
  if (auto sent = widgethost::sendPacket(socket_.get(), message); !sent) {
    // The process is going away; its exit fails what is waiting.
    foundation::Log::diagnosticf("velora-widgets: %s", sent.error().message.c_str());
  }
}

void ExtensionProcess::listWidgets() { send(-1, {{"op", "list"}}); }

void ExtensionProcess::request(int slot, const std::string& kind, const std::string& family, const std::string& request,
                               const std::vector<std::string>& parameters, double scale, bool dark) {
  send(slot, {{"op", "request"},
              {"slot", slot},
              {"kind", kind},
              {"family", family},
              {"request", request},
              {"parameters", parameters},
              {"scale", scale},
              {"appearance", dark ? "dark" : "light"}});
}

void ExtensionProcess::redraw(int slot, const std::string& kind, const std::string& family,
                              const std::vector<std::string>& parameters, double scale, bool dark) {
  send(slot, {{"op", "redraw"},
              {"slot", slot},
              {"kind", kind},
              {"family", family},
              {"request", "timeline"},
              {"parameters", parameters},
              {"scale", scale},
              {"appearance", dark ? "dark" : "light"}});
}

void ExtensionProcess::forget(int slot) {
  if (auto found = waiting_.find(slot); found != waiting_.end()) {
    cancelTimer(found->second.timeout);
    waiting_.erase(found);
  }
  if (pid_ > 0) (void)widgethost::sendPacket(socket_.get(), {{"op", "forget"}, {"slot", slot}});
}

void ExtensionProcess::answered(int slot) {
  if (auto found = waiting_.find(slot); found != waiting_.end()) {
    cancelTimer(found->second.timeout);
    waiting_.erase(found);
  }
}

void ExtensionProcess::onPacket() {
  auto packet = widgethost::receivePacket(socket_.get());
  if (!packet || !*packet) {
    // Closed or broken: the child watch reports the end; packetReady removes this source.
    socketSource_ = 0;
    return;
  }
  const json& message = (*packet)->message;
  std::string op = message.value("op", "");
  int slot = message.value("slot", -1);
  if (op == "widgets") {
    answered(-1);
    std::vector<WidgetKind> kinds;
    for (const auto& item : message.value("widgets", json::array())) {
      WidgetKind kind{item.value("kind", ""),
                      item.value("displayName", ""),
                      item.value("description", ""),
                      item.value("families", std::vector<std::string>{}),
                      {}};
      for (const auto& parameter : item.value("parameters", json::array()))
        kind.parameters.push_back(
            {parameter.value("name", ""), parameter.value("kind", "string"), parameter.value("default", json())});
      kinds.push_back(std::move(kind));
    }
    handlers_.widgets(std::move(kinds));
  } else if (op == "outcome") {
    answered(slot);
    DrawnOutcome outcome;
    outcome.slot = slot;
    outcome.request = message.value("request", "");
    outcome.faults = message.value("faults", std::vector<std::string>{});
    outcome.completionCalls = message.value("completionCalls", 0);
    outcome.policy = policyFrom(message.value("policy", json()));
    outcome.seconds = message.value("seconds", 0.0);
    outcome.drawSeconds = message.value("drawSeconds", 0.0);
    const json entries = message.value("entries", json::array());
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const json& item = entries[index];
      DrawnEntry entry;
      entry.date = item.value("date", 0.0);
      entry.scale = item.value("scale", 1.0);
      if (item.contains("widgetURL") && item["widgetURL"].is_string()) entry.widgetURL = item["widgetURL"];
      for (const auto& link : item.value("links", json::array()))
        entry.links.push_back({link.value("url", ""), link.value("x", 0.0), link.value("y", 0.0),
                               link.value("width", 0.0), link.value("height", 0.0)});
      if (index < (*packet)->fds.size()) {
        auto mapped =
            widgethost::SharedPixels::map((*packet)->fds[index], item.value("width", 0), item.value("height", 0));
        if (mapped)
          entry.pixels = std::make_shared<const widgethost::SharedPixels>(std::move(*mapped));
        else
          outcome.faults.push_back(mapped.error().message);
      } else {
        outcome.faults.push_back("an entry came without its pixels");
      }
      outcome.entries.push_back(std::move(entry));
    }
    handlers_.drawn(std::move(outcome));
  } else if (op == "error") {
    answered(slot);
    handlers_.failed(slot, message.value("message", "the widget extension refused the request"));
  }
}

void ExtensionProcess::onStderr() {
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(stderr_.get(), buffer, sizeof buffer);
    if (got <= 0) break;
    std::fwrite(buffer, 1, static_cast<std::size_t>(got), stderr);
    stderrPartial_.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = stderrPartial_.find('\n')) != std::string::npos;) {
      if (end > 0) stderrLines_.push_back(stderrPartial_.substr(0, end));
      stderrPartial_.erase(0, end + 1);
      if (stderrLines_.size() > kKeptStderrLines) stderrLines_.pop_front();
    }
  }
}

void ExtensionProcess::onTimeout(int slot) {
  auto found = waiting_.find(slot);
  if (found == waiting_.end()) return;
  found->second.timeout = 0;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", options_.timeoutSeconds);
  killedFor_ = {slot, found->second.what + " did not return within " + seconds + " s"};
  foundation::Log::diagnosticf("velora-widgets: %s; stopping the widget extension", killedFor_->second.c_str());
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

void ExtensionProcess::onExit(int status) {
  childSource_ = 0;
  onStderr();  // what it wrote last tells why
  closeChannels();
  pid_ = 0;
  if (killedFor_) {
    // Stopped for one hung request: that one fails, the others are asked again.
    auto [hung, reason] = *killedFor_;
    killedFor_.reset();
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [slot, item] : waiting) cancelTimer(item.timeout);
    if (auto found = waiting.find(hung); found != waiting.end()) {
      waiting.erase(found);
      handlers_.failed(hung, reason);
    }
    for (auto& [slot, item] : waiting) send(slot, item.message);
    return;
  }
  std::string why = "the widget extension stopped: " + exitDescription(status);
  for (auto line = stderrLines_.rbegin(); line != stderrLines_.rend(); ++line)
    if (line->rfind("Fatal error: ", 0) == 0) {
      why += " (" + line->substr(13) + ")";
      break;
    }
  failAll(why);
}

void ExtensionProcess::failAll(const std::string& reason) {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& [slot, item] : waiting) {
    cancelTimer(item.timeout);
    handlers_.failed(slot, reason);
  }
}

void ExtensionProcess::closeChannels() {
  if (socketSource_) g_source_remove(socketSource_);
  if (stderrSource_) g_source_remove(stderrSource_);
  socketSource_ = stderrSource_ = 0;
  socket_ = widgethost::UniqueFd();
  stderr_ = widgethost::UniqueFd();
}

gboolean ExtensionProcess::packetReady(gint, GIOCondition, gpointer self) {
  auto* process = static_cast<ExtensionProcess*>(self);
  process->onPacket();
  return process->socketSource_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean ExtensionProcess::stderrReady(gint, GIOCondition condition, gpointer self) {
  auto* process = static_cast<ExtensionProcess*>(self);
  process->onStderr();
  if (condition & (G_IO_HUP | G_IO_ERR)) {
    process->stderrSource_ = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void ExtensionProcess::childExited(GPid, gint status, gpointer self) {
  static_cast<ExtensionProcess*>(self)->onExit(status);
}

}  // namespace board
