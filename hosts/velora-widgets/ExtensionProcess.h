#pragma once
// The widget extension in a process of its own: `widget-host serve` started and restarted by
// the board (hostcore::startWidgetProcess), spoken to over a socket pair (WidgetMessages.h),
// its entries drawn there and handed over in shared memory. What the process writes goes to
// GLib's structured log under the domain "velora-widgets", never to the board's standard
// output: the extension's log at debug level, the host's messages at info level (written on
// standard error with the board's --verbose or G_MESSAGES_DEBUG=velora-widgets or all). Everything here runs in the
// GLib main loop of the board's UI thread; the handlers are called there. Nothing waits: requests are sent and their
// answers arrive as events.
//
// As on the platform, the process does not outlive its work: it ends by itself when it has
// been idle a while (widget-host serve --idle), and the next request starts a new one; a
// request sent as it ended is asked again of the new one. When the library's authorization or
// contents change (LibraryWatch), the process is started afresh at once, so the extension
// makes its choices of photos again, and `libraryChanged` tells the board to ask every widget
// again.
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

#include "LibraryWatch.h"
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
    std::optional<double> idleSeconds;  // how long the process may go unasked (none: serve's default)
  };
  struct Handlers {
    std::function<void(std::vector<WidgetKind>)> widgets;
    std::function<void(DrawnOutcome)> drawn;
    // A request that was refused, or lost with the process; `slot` is -1 for the widget list.
    std::function<void(int slot, const std::string& reason)> failed;
    // The library's authorization or contents changed and the process was started afresh: ask
    // every widget again. May be empty.
    std::function<void()> libraryChanged;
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
  // Lets the running process go (it ends at once) and asks what is waiting of a new one.
  void restart();

  bool running() const { return pid_ > 0; }
  int starts() const { return starts_; }
  // Requests sent and not yet answered.
  std::size_t pending() const { return waiting_.size(); }
  // The process id, 0 when none runs (for measurements).
  int pid() const { return pid_; }

 private:
  // slot -> the timeout source of its request and what it asked (for the messages)
  struct Waiting {
    guint timeout = 0;
    std::string what;
    hostcore::ProcessRequest request;  // sent again when the process was stopped for another's hang
  };
  bool ensureRunning();
  void send(int slot, const hostcore::ProcessRequest& request);
  void onPacket();
  void received(hostcore::ProcessReply reply, std::vector<hostcore::UniqueFd> fds);
  void traceOutcome(const hostcore::Outcome& outcome) const;
  // One of the process's output streams, read as lines into GLib's log.
  struct Stream {
    ExtensionProcess* owner = nullptr;
    GLogLevelFlags level = G_LOG_LEVEL_DEBUG;
    hostcore::UniqueFd fd;
    guint source = 0;
    std::string partial;
  };
  void watch(Stream& stream, hostcore::UniqueFd fd);
  void read(Stream& stream);
  void onExit(int status);
  void retire();
  void askAgain(std::map<int, Waiting> waiting);
  void onTimeout(int slot);
  void failAll(const std::string& reason);
  void closeChannels();
  void answered(int slot);

  static gboolean packetReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean streamReady(gint fd, GIOCondition condition, gpointer stream);
  static void childExited(GPid pid, gint status, gpointer self);

  Options options_;
  Handlers handlers_;
  // VELORA_WIDGETS_TRACE=1: on standard error, each start of the process, each message to it and
  // what each outcome opens.
  bool trace_ = false;
  int pid_ = 0;
  int starts_ = 0;
  hostcore::UniqueFd socket_;
  guint socketSource_ = 0;
  guint childSource_ = 0;
  Stream output_{this, G_LOG_LEVEL_DEBUG, {}, 0, {}};  // the extension's log
  Stream errors_{this, G_LOG_LEVEL_INFO, {}, 0, {}};   // the host's messages
  std::deque<std::string> lastLines_;                  // the last lines the process wrote
  std::map<int, Waiting> waiting_;
  std::optional<std::pair<int, std::string>> killedFor_;  // the hung slot and why it was killed
  std::unique_ptr<LibraryWatch> libraryWatch_;
};

}  // namespace board
