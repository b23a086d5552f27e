#pragma once
// The widget extension in a process of its own: `widget-host serve` started and restarted by
// the board (hostcore::startWidgetProcess), spoken to over a socket pair (WidgetMessages.h),
// its entries drawn there and handed over in shared memory. What the process writes (the
// extension's log, the host's messages) goes to GLib's structured log, domain "velora-widgets",
// never to the board's standard output. Everything here runs in the GLib main loop of the board's UI thread; the
// handlers are called there. Nothing waits: requests are sent and their answers arrive as events.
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

#include "WidgetMessages.h"
#include "WidgetSocket.h"

namespace board {

using hostcore::IntentParameter;
using hostcore::LinkArea;
using hostcore::ReloadPolicy;
using hostcore::WidgetKind;

struct DrawnEntry {
  double date = 0;  // seconds since 1970
  double scale = 1;
  // Premultiplied 32-bit pixels as WidgetSocket.h describes them (Cairo's ARGB32 layout).
  std::shared_ptr<const hostcore::SharedPixels> pixels;
  std::optional<std::string> widgetURL;
  std::vector<LinkArea> links;
};

struct DrawnOutcome {
  int slot = -1;
  std::string request;  // "timeline", "snapshot", "placeholder"
  std::vector<std::string> faults;
  int completionCalls = 0;
  std::optional<ReloadPolicy> policy;
  double seconds = 0;      // the provider's wall time
  double drawSeconds = 0;  // drawing the entries
  double nextReload = 0;   // for a timeline: when to ask again (seconds since 1970)
  std::vector<DrawnEntry> entries;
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
  void send(int slot, const hostcore::ProcessRequest& request);
  void onPacket();
  void received(hostcore::ProcessReply reply, std::vector<hostcore::UniqueFd> fds);
  void onOutput();
  void onExit(int status);
  void onTimeout(int slot);
  void failAll(const std::string& reason);
  void closeChannels();
  void answered(int slot);

  static gboolean packetReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean outputReady(gint fd, GIOCondition condition, gpointer self);
  static void childExited(GPid pid, gint status, gpointer self);

  Options options_;
  Handlers handlers_;
  bool trace_ = false;  // VELORA_WIDGETS_TRACE=1: each message to the process on standard error
  int pid_ = 0;
  int starts_ = 0;
  hostcore::UniqueFd socket_;
  hostcore::UniqueFd output_;
  guint socketSource_ = 0;
  guint outputSource_ = 0;
  guint childSource_ = 0;
  std::string outputPartial_;
  std::deque<std::string> outputLines_;  // the last lines the process wrote
  // slot -> the timeout source of its request and what it asked (for the messages)
  struct Waiting {
    guint timeout = 0;
    std::string what;
    hostcore::ProcessRequest request;  // sent again when the process was stopped for another's hang
  };
  std::map<int, Waiting> waiting_;
  std::optional<std::pair<int, std::string>> killedFor_;  // the hung slot and why it was killed
};

}  // namespace board
