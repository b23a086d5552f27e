#pragma once
// The widget extension in a process of its own: `widget-host serve` started and restarted by
// the board, spoken to over a socket pair, its entries drawn there and handed over in shared
// memory. Everything here runs in the GLib main loop of the board's UI thread; the handlers
// are called there. Nothing waits: requests are sent and their answers arrive as events.
//
// When the process dies (an abort such as the extension's fatal stop, or a crash) every request
// still out fails with the reason, and the next request starts a new process. A request that
// has not come back within the timeout fails as hung and the process is killed; the other
// requests still out are sent again to a new process.
#include <glib.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ServeProtocol.h"

namespace board {

struct LinkArea {
  std::string url;
  double x = 0, y = 0, width = 0, height = 0;  // points, origin top left
};

struct DrawnEntry {
  double date = 0;  // seconds since 1970
  double scale = 1;
  std::shared_ptr<const widgethost::SharedPixels> pixels;
  std::optional<std::string> widgetURL;
  std::vector<LinkArea> links;
};

struct ReloadPolicy {
  bool atEnd = true;
  double date = 0;  // for after(date)
};

struct DrawnOutcome {
  int slot = -1;
  std::string request;  // "timeline", "snapshot", "placeholder"
  std::vector<std::string> faults;
  int completionCalls = 0;
  std::optional<ReloadPolicy> policy;
  double seconds = 0;      // the provider's wall time
  double drawSeconds = 0;  // drawing the entries
  std::vector<DrawnEntry> entries;
};

struct IntentParameter {
  std::string name;
  std::string kind;  // "integer", "number", "boolean", "string"
  nlohmann::json initial;
};

struct WidgetKind {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<std::string> families;
  std::vector<IntentParameter> parameters;
};

class ExtensionProcess {
 public:
  struct Options {
    std::filesystem::path widgetHost;  // the widget-host program
    std::filesystem::path module;
    std::filesystem::path library;  // empty: the extension's default library
    double timeoutSeconds = 30;     // a request not answered by then counts as hung
    // For a simulated clock: the time to start a new process at, and its speed.
    std::function<std::optional<double>()> simulatedNow;
    double speed = 1;
  };
  struct Handlers {
    std::function<void(std::vector<WidgetKind>)> widgets;
    std::function<void(DrawnOutcome)> drawn;
    // A request that was refused, or lost with the process; `slot` is -1 for the widget list.
    std::function<void(int slot, const std::string& reason)> failed;
  };

  ExtensionProcess(Options options, Handlers handlers);
  // Kills a running process.
  ~ExtensionProcess();
  ExtensionProcess(const ExtensionProcess&) = delete;
  ExtensionProcess& operator=(const ExtensionProcess&) = delete;

  // Each starts the process first when none runs.
  void listWidgets();
  void request(int slot, const std::string& kind, const std::string& family, const std::string& request,
               const std::vector<std::string>& parameters, double scale, bool dark);
  // Draws the slot's entries again; a new process, which has none, asks for a timeline.
  void redraw(int slot, const std::string& kind, const std::string& family, const std::vector<std::string>& parameters,
              double scale, bool dark);
  void forget(int slot);

  bool running() const { return pid_ > 0; }
  int starts() const { return starts_; }
  // Requests sent and not yet answered.
  std::size_t pending() const { return waiting_.size(); }
  // The process id, 0 when none runs (for measurements).
  int pid() const { return pid_; }

 private:
  bool ensureRunning();
  void send(int slot, const nlohmann::json& message);
  void onPacket();
  void onStderr();
  void onExit(int status);
  void onTimeout(int slot);
  void failAll(const std::string& reason);
  void closeChannels();
  void answered(int slot);

  static gboolean packetReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean stderrReady(gint fd, GIOCondition condition, gpointer self);
  static void childExited(GPid pid, gint status, gpointer self);

  Options options_;
  Handlers handlers_;
  bool trace_ = false;  // VELORA_WIDGETS_TRACE=1: each message to the process on standard error
  int pid_ = 0;
  int starts_ = 0;
  widgethost::UniqueFd socket_;
  widgethost::UniqueFd stderr_;
  guint socketSource_ = 0;
  guint stderrSource_ = 0;
  guint childSource_ = 0;
  std::string stderrPartial_;
  std::deque<std::string> stderrLines_;  // the last lines the process wrote
  // slot -> the timeout source of its request and what it asked (for the messages)
  struct Waiting {
    guint timeout = 0;
    std::string what;
    nlohmann::json message;  // sent again when the process was stopped for another's hang
  };
  std::map<int, Waiting> waiting_;
  std::optional<std::pair<int, std::string>> killedFor_;  // the hung slot and why it was killed
};

}  // namespace board
