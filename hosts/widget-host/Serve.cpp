#include "Serve.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "Arguments.h"
#include "Drawing.h"
#include "HostThreads.h"
#include "ReplyBudget.h"
#include "WidgetMessages.h"
#include "WidgetSocket.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "widgets/ReloadDate.h"

namespace widgethost {
namespace {

using foundation::Clock;
using foundation::Log;
using nlohmann::json;

// The pixels one answer may carry, and all the answers the peer has not read yet: a peer that
// asks and does not read makes the process hold no more than this.
constexpr std::size_t kMaxAnswerPixelBytes = 64u << 20;
constexpr std::size_t kUnreadPixelBytes = 96u << 20;
// The slots whose outcome is kept for a redraw, the most recently asked; a redraw of another
// asks its provider anew.
constexpr std::size_t kKeptSlots = 32;

// A provider's thread may be stuck when the board goes away; end without destructors.
[[noreturn]] void endNow(int status) {
  // _Exit does not flush the stdio buffers, so they are written out first.
  std::fflush(nullptr);
  std::_Exit(status);
}

// The last outcome of each slot, kept so that it can be drawn again (a new appearance or scale).
struct Kept {
  widgets::WidgetConfiguration widget;
  widgets::WidgetFamily family;
  widgets::RequestOutcome outcome;
  double nextReload = 0;   // seconds since 1970, for a timeline
  std::uint64_t used = 0;  // when it was last asked for, in asks
};

hostcore::WidgetList widgetList(const hostcore::WidgetExtension& extension) {
  hostcore::WidgetList list;
  for (const auto& widget : extension.widgets()) {
    hostcore::WidgetKind kind{widget.kind(), widget.displayName(), widget.descriptionText(), {}, std::nullopt, {}};
    for (auto family : widget.families()) kind.families.emplace_back(widgets::familyName(family));
    auto intent = widget.definition().makeIntent();
    if (intent) {
      kind.intent = intent->className();
      for (const auto& declared : intent->parameterDeclarations()) {
        using Kind = foundation::Value::Kind;
        const char* type = declared.kind == Kind::integer   ? "integer"
                           : declared.kind == Kind::number  ? "number"
                           : declared.kind == Kind::boolean ? "boolean"
                                                            : "string";
        kind.parameters.push_back({declared.name, type, intent->valueForParameter(declared.name).toJson(),
                                   declared.title, declared.minimum, declared.maximum});
      }
    }
    list.widgets.push_back(std::move(kind));
  }
  return list;
}

class Server {
 public:
  Server(const hostcore::WidgetExtension& extension, int socket, const ServeOptions& options)
      : extension_(extension),
        socket_(socket),
        threads_(options.threads),
        speed_(options.speed),
        clockStart_(Clock::now().secondsSince1970) {}

  // A set clock: moves it to where it is at this moment, at `speed` from its start (never back).
  void advanceClock() {
    if (!Clock::isManual()) return;
    foundation::MutexLock lock(clockMutex_);
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
    double now = clockStart_ + real * speed_;
    if (now > Clock::now().secondsSince1970) Clock::set(foundation::Date{now});
  }
  // When a set clock reaches `clockSeconds`, in real time.
  std::chrono::steady_clock::time_point realTimeOf(double clockSeconds) const {
    double real = std::max(0.0, (clockSeconds - clockStart_) / speed_);
    return realStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::min(real, 3.0e8)));
  }

  // Ends the process (status 0) once nothing has been asked or worked on for `seconds` of real
  // time. Runs on a thread of its own; sleeps until the next moment it could end.
  [[noreturn]] void endWhenIdle(double seconds) {
    auto idle = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    foundation::MutexLock lock(activityMutex_);
    for (;;) {
      if (busy_ == 0 && std::chrono::steady_clock::now() >= lastActivity_ + idle) {
        Log::diagnostic("widget-host serve: idle for " + foundation::describe(seconds) + " s; ending");
        endNow(0);
      }
      if (busy_ > 0)
        activity_.wait(lock.native());
      else
        activity_.wait_until(lock.native(), lastActivity_ + idle);
    }
  }

  // Reads requests until the peer closes the socket. Runs on the reader thread.
  void readRequests() {
    for (;;) {
      auto packet = hostcore::receivePacket(socket_);
      if (!packet) {
        Log::diagnostic("widget-host serve: " + packet.error().message);
        endNow(3);
      }
      if (!*packet) endNow(0);
      touch(0);
      advanceClock();  // what the request reads of the clock is its time now
      const json& message = (*packet)->message;
      if ((*packet)->refused) {
        refuse(hostcore::slotOf(message), *(*packet)->refused);
        continue;
      }
      auto request = hostcore::decodeRequest(message);
      if (!request) {
        refuse(hostcore::slotOf(message), request.error().message);
        continue;
      }
      handle(std::move(*request));
    }
  }

 private:
  // Every packet goes out under the budget's send lock, so that an answer with pixels is
  // measured in the socket's queue by itself.
  void reply(const hostcore::ProcessReply& message) {
    foundation::MutexLock sending(budget_.sending);
    send(message);
  }
  void send(const hostcore::ProcessReply& message, std::span<const int> fds = {}) REQUIRES(budget_.sending) {
    if (auto sent = hostcore::sendPacket(socket_, hostcore::encode(message), fds); !sent) {
      Log::diagnostic("widget-host serve: " + sent.error().message);
      endNow(3);
    }
  }
  void refuse(std::optional<int> slot, const std::string& message) {
    Log::diagnostic("widget-host serve: " + message);
    reply(hostcore::ProcessError{slot, message});
  }

  void handle(hostcore::ProcessRequest request) {
    if (std::holds_alternative<hostcore::ListRequest>(request)) {
      reply(widgetList(extension_));
    } else if (const auto* forget = std::get_if<hostcore::ForgetRequest>(&request)) {
      foundation::MutexLock lock(mutex_);
      kept_.erase(forget->slot);
    } else {
      auto& draw = std::get<hostcore::DrawRequest>(request);
      bool kept = false;
      if (draw.redraw) {
        foundation::MutexLock lock(mutex_);
        kept = kept_.count(draw.slot) > 0;
      }
      // A process that has nothing for the slot (a new one) asks the provider anew.
      if (draw.redraw && (kept || !draw.ask))
        submit([this, draw] { redraw(draw); });
      else
        startRequest(draw);
    }
  }

  // Keeps the slot's outcome, letting the least recently used one go beyond kKeptSlots.
  void keep(int slot, Kept kept) {
    foundation::MutexLock lock(mutex_);
    kept.used = ++uses_;
    kept_.insert_or_assign(slot, std::move(kept));
    if (kept_.size() <= kKeptSlots) return;
    auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    kept_.erase(oldest);
  }

  // Runs `task` on a host thread; the process is busy until it has run.
  void submit(std::function<void()> task) {
    touch(+1);
    threads_.submit([this, task = std::move(task)] {
      task();
      touch(-1);
    });
  }
  void touch(int busy) {
    {
      foundation::MutexLock lock(activityMutex_);
      busy_ += busy;
      lastActivity_ = std::chrono::steady_clock::now();
    }
    activity_.notify_all();
  }

  void startRequest(const hostcore::DrawRequest& request) {
    const hostcore::WidgetAsk& ask = *request.ask;
    auto widget = hostcore::findWidget(extension_, ask.kind);
    if (!widget) return refuse(request.slot, widget.error().message);
    auto family = parseFamily(ask.family);
    if (!family) return refuse(request.slot, family.error().message);
    if (!widget->supports(*family)) return refuse(request.slot, widget->kind() + " does not support " + ask.family);
    auto kind = parseRequest(ask.request);
    if (!kind) return refuse(request.slot, kind.error().message);
    auto intent = widget->definition().makeIntent();
    auto applied = applyParameters(ask.parameters, intent.get());
    if (!applied) return refuse(request.slot, applied.error().message);
    submit([this, request, widget = *widget, family = *family, kind = *kind, intent] {
      widgets::Context context{family, widgets::metrics(family).size, false};
      Kept kept{widget, family, widget.definition().request(kind, intent, context), 0};
      kept.nextReload = widgets::nextReloadDate(kept.outcome, Clock::now()).secondsSince1970;
      for (const auto& fault : kept.outcome.faults) Log::diagnostic("fault: " + widget.kind() + ": " + fault);
      // Kept before it is answered, so a redraw sent on the answer finds it.
      keep(request.slot, kept);
      draw(request, kept);
    });
  }

  void redraw(const hostcore::DrawRequest& request) {
    std::optional<Kept> kept;
    {
      foundation::MutexLock lock(mutex_);
      auto found = kept_.find(request.slot);
      if (found != kept_.end()) {
        found->second.used = ++uses_;
        kept = found->second;
      }
    }
    if (!kept) return refuse(request.slot, "nothing to redraw for this widget yet");
    draw(request, *kept);
  }

  // Draws every entry of `kept` and sends the outcome with its pixels.
  void draw(const hostcore::DrawRequest& request, const Kept& kept) {
    DrawSettings settings{kept.family, request.scale,
                          request.dark ? views::Appearance::dark : views::Appearance::light};
    auto drawStarted = std::chrono::steady_clock::now();
    hostcore::Outcome outcome{request.slot,
                              std::string(widgets::requestName(kept.outcome.request)),
                              kept.outcome.faults,
                              kept.outcome.completionCalls,
                              policyOf(kept.outcome.policy),
                              kept.outcome.seconds,
                              0,
                              kept.nextReload,
                              {}};
    // What the answer's pixels may take: as many entries as fit in one answer, reserved in
    // the budget of what the peer has not read yet.
    const auto& size = widgets::metrics(kept.family).size;
    std::size_t entryBytes = static_cast<std::size_t>(std::ceil(size.width * settings.scale) + 1) *
                             static_cast<std::size_t>(std::ceil(size.height * settings.scale) + 1) * 4;
    std::size_t shown = std::min({kept.outcome.entries.size(), hostcore::kMaxPacketFds,
                                  std::max<std::size_t>(1, kMaxAnswerPixelBytes / entryBytes)});
    if (shown < kept.outcome.entries.size())
      outcome.faults.push_back("only the first " + std::to_string(shown) + " entries are shown");
    std::size_t reserved = shown * entryBytes;
    if (!budget_.reserve(reserved))
      return refuse(request.slot, "the answers sent before have not been read yet; ask again once they are");

    std::vector<hostcore::UniqueFd> pixels;
    std::size_t pixelBytes = 0;
    for (std::size_t index = 0; index < shown; ++index) {
      const auto& entry = kept.outcome.entries[index];
      auto rendered = drawEntry(kept.widget, entry, settings);
      if (!rendered.image || rendered.image->isEmpty()) {
        outcome.faults.push_back("an entry drew no picture");
        break;
      }
      const auto& image = *rendered.image;
      auto shared = hostcore::sharePixels(image.pixels()->bytes.data(), image.pixelWidth(), image.pixelHeight());
      if (!shared) {
        outcome.faults.push_back(shared.error().message);
        break;
      }
      pixels.push_back(std::move(*shared));
      pixelBytes += static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4;
      hostcore::OutcomeEntry drawn{
          entry.date.secondsSince1970, image.pixelWidth(), image.pixelHeight(), settings.scale, rendered.widgetURL, {}};
      for (const auto& link : rendered.links)
        drawn.links.push_back({link.url, link.frame.x, link.frame.y, link.frame.width, link.frame.height});
      outcome.entries.push_back(std::move(drawn));
    }
    std::vector<int> fds;
    for (const auto& fd : pixels) fds.push_back(fd.get());
    outcome.drawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStarted).count();
    foundation::MutexLock sending(budget_.sending);
    std::size_t queuedBefore = budget_.queued();
    send(outcome, fds);
    budget_.sent(reserved, pixelBytes, queuedBefore);
  }

  const hostcore::WidgetExtension& extension_;
  int socket_;
  HostThreads threads_;
  const double speed_;
  const double clockStart_;  // a set clock's start
  const std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  foundation::Mutex clockMutex_;  // one setter of the clock at a time
  ReplyBudget budget_{socket_, kUnreadPixelBytes};
  foundation::Mutex mutex_;
  std::map<int, Kept> kept_ GUARDED_BY(mutex_);
  std::uint64_t uses_ GUARDED_BY(mutex_) = 0;
  foundation::Mutex activityMutex_;
  std::condition_variable activity_;
  int busy_ GUARDED_BY(activityMutex_) = 0;
  std::chrono::steady_clock::time_point lastActivity_ GUARDED_BY(activityMutex_) = std::chrono::steady_clock::now();
};

}  // namespace

void serveWidgets(const hostcore::WidgetExtension& extension, int socket, const ServeOptions& options) {
  dispatch::MainLoop::bindToCurrentThread();
  auto* server = new Server(extension, socket, options);  // lives until the process ends
  std::thread([server] { server->readRequests(); }).detach();
  if (options.idleSeconds > 0)
    std::thread([server, idle = options.idleSeconds] { server->endWhenIdle(idle); }).detach();
  if (!Clock::isManual()) {
    // Sleeps until a task is ready or a delayed one falls due; the reader ends the process.
    for (;;) dispatch::MainLoop::runFor(365.0 * 24 * 3600);
  }
  // A set clock moving at `speed`: set afresh whenever something may read it (a request comes
  // in, see Server) and when the next delayed task of any queue falls due, slept for in real
  // time.
  for (;;) {
    server->advanceClock();
    dispatch::MainLoop::runUntilIdle();
    auto wakeAt = std::chrono::steady_clock::time_point::max();
    if (auto due = dispatch::MainLoop::nextDue()) wakeAt = server->realTimeOf(*due);
    dispatch::MainLoop::waitForWork(wakeAt);
  }
}

}  // namespace widgethost
