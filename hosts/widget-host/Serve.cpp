/*
 * Answers a peer's requests over a socket: a detached reader thread checks each message, pool
 * threads call the providers and draw, and the calling thread runs the main queue. A request goes
 * from readRequests through handle to startRequest or redraw; once accepted it ends in draw, which
 * sends the outcome and its pixel descriptors in one packet. The reader and the pool share kept_
 * under mutex_, and that lock is not held while a provider runs or a picture is drawn.
 */
#include "Serve.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "Arguments.h"
#include "Drawing.h"
#include "HostThreads.h"
#include "ServeProtocol.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace widgethost {
namespace {

using foundation::Clock;
using foundation::Log;
using nlohmann::json;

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
};

json policyJson(const std::optional<widgets::TimelineReloadPolicy>& policy) {
  // No policy becomes JSON null, which the peer can tell from atEnd, an object without a date.
  if (!policy) return nullptr;
  if (policy->kind() == widgets::TimelineReloadPolicy::Kind::atEnd) return {{"kind", "atEnd"}};
  return {{"kind", "after"}, {"date", policy->date().secondsSince1970}};
}

json widgetList(const LoadedExtension& extension) {
  json list = json::array();
  for (const auto& widget : extension.widgets()) {
    json families = json::array();
    for (auto family : widget.families()) families.push_back(std::string(widgets::familyName(family)));
    json parameters = json::array();
    // The intent is made here just to read its declarations and default values; a widget without
    // one is listed with a null intent and no parameters.
    auto intent = widget.definition().makeIntent();
    if (intent)
      for (const auto& declared : intent->parameterDeclarations()) {
        using Kind = foundation::Value::Kind;
        const char* kind = declared.kind == Kind::integer   ? "integer"
                           : declared.kind == Kind::number  ? "number"
                           : declared.kind == Kind::boolean ? "boolean"
                                                            : "string";
        json current = intent->valueForParameter(declared.name).toJson();
        parameters.push_back({{"name", declared.name}, {"kind", kind}, {"default", current}});
      }
    list.push_back({{"kind", widget.kind()},
                    {"displayName", widget.displayName()},
                    {"description", widget.descriptionText()},
                    {"families", families},
                    {"intent", intent ? json(intent->className()) : json(nullptr)},
                    {"parameters", parameters}});
  }
  return list;
}

class Server {
 public:
  Server(const LoadedExtension& extension, int socket, const ServeOptions& options)
      : extension_(extension), socket_(socket), threads_(options.threads) {}

  // Reads requests until the peer closes the socket. Runs on the reader thread.
  void readRequests() {
    for (;;) {
      auto packet = receivePacket(socket_);
      if (!packet) {
        Log::diagnostic("widget-host serve: " + packet.error().message);
        endNow(3);
      }
      // A successful result holding an empty optional means the peer closed its end, which is the
      // normal way to finish.
      if (!*packet) endNow(0);
      handle((*packet)->message);
    }
  }

 private:
  // Called from the reader and from pool threads without a lock: each answer is a single sendmsg
  // on a packet socket, so two answers cannot mix. They may leave in another order than the
  // requests came, so an outcome names its slot.
  void reply(const json& message, std::span<const int> fds = {}) {
    if (auto sent = sendPacket(socket_, message, fds); !sent) {
      Log::diagnostic("widget-host serve: " + sent.error().message);
      endNow(3);
    }
  }
  void refuse(const json& request, const std::string& message) {
    Log::diagnostic("widget-host serve: " + message);
    reply({{"op", "error"}, {"slot", request.value("slot", json(nullptr))}, {"message", message}});
  }

  void handle(const json& request) {
    std::string op = request.value("op", "");
    if (op == "list") {
      reply({{"op", "widgets"}, {"widgets", widgetList(extension_)}});
    } else if (op == "request") {
      startRequest(request);
    } else if (op == "redraw") {
      bool kept;
      {
        // Held for the lookup alone. The slot may be forgotten before the pool gets to the task,
        // so redraw looks it up again.
        std::lock_guard lock(mutex_);
        kept = kept_.count(request.value("slot", -1)) > 0;
      }
      // A process that has nothing for the slot (a new one) asks the provider anew.
      if (kept || !request.contains("kind"))
        threads_.submit([this, request] { redraw(request); });
      else
        startRequest(request);
    } else if (op == "forget") {
      std::lock_guard lock(mutex_);
      kept_.erase(request.value("slot", -1));
    } else {
      refuse(request, "unknown operation \"" + op + "\"");
    }
  }

  // The checks run on the reader thread, so a bad request is refused at once and takes up no host
  // thread.
  void startRequest(const json& request) {
    auto widget = findWidget(extension_, request.value("kind", ""));
    if (!widget) return refuse(request, widget.error().message);
    auto family = parseFamily(request.value("family", ""));
    if (!family) return refuse(request, family.error().message);
    if (!widget->supports(*family))
      return refuse(request, widget->kind() + " does not support " + request.value("family", ""));
    auto kind = parseRequest(request.value("request", "timeline"));
    if (!kind) return refuse(request, kind.error().message);
    auto intent = widget->definition().makeIntent();
    auto applied = applyParameters(request.value("parameters", std::vector<std::string>{}), intent.get());
    if (!applied) return refuse(request, applied.error().message);
    // The task owns copies of what it needs: `request` refers to the reader's packet, which is
    // gone once the reader moves on to the next message.
    threads_.submit([this, request, widget = *widget, family = *family, kind = *kind, intent] {
      widgets::Context context{family, widgets::metrics(family).size, false};
      Kept kept{widget, family, widget.definition().request(kind, intent, context)};
      for (const auto& fault : kept.outcome.faults) Log::diagnostic("fault: " + widget.kind() + ": " + fault);
      draw(request, kept);
      std::lock_guard lock(mutex_);
      // Replaces the slot's earlier outcome, so at most one is kept per slot. Requests that name
      // no slot share the key -1.
      kept_.insert_or_assign(request.value("slot", -1), std::move(kept));
    });
  }

  void redraw(const json& request) {
    std::optional<Kept> kept;
    {
      std::lock_guard lock(mutex_);
      auto found = kept_.find(request.value("slot", -1));
      // Copied, so that drawing can go on unlocked even if another thread replaces or forgets the
      // slot meanwhile.
      if (found != kept_.end()) kept = found->second;
    }
    if (!kept) return refuse(request, "nothing to redraw for this widget yet");
    draw(request, *kept);
  }

  // Draws every entry of `kept` and sends the outcome with its pixels.
  void draw(const json& request, const Kept& kept) {
    // Odd drawing settings are adjusted, not refused: an unknown appearance is drawn light, a
    // scale of 20 becomes 8 and one of 0.1 becomes 0.5.
    auto appearance = parseAppearance(request.value("appearance", "light"));
    DrawSettings settings{kept.family, std::clamp(request.value("scale", 1.0), 0.5, 8.0),
                          appearance ? *appearance : views::Appearance::light};
    auto drawStarted = std::chrono::steady_clock::now();
    // A copy: faults met while drawing go into this answer but not into the kept outcome, so they
    // do not pile up over redraws.
    json faults = kept.outcome.faults;
    json entries = json::array();
    // pixels[i] is the picture of entries[i], and position is all that pairs them. Both grow in
    // the same pass, and the loop stops at the first failure, so they keep equal length.
    std::vector<UniqueFd> pixels;
    for (const auto& entry : kept.outcome.entries) {
      // The most descriptors sendPacket takes in one message. Of 70 entries, 64 are drawn and one
      // fault is added.
      if (pixels.size() == 64) {
        faults.push_back("only the first 64 entries are shown");
        break;
      }
      auto rendered = drawEntry(kept.widget, entry, settings);
      if (!rendered.image || rendered.image->isEmpty()) {
        faults.push_back("an entry drew no picture");
        break;
      }
      const auto& image = *rendered.image;
      auto shared = sharePixels(image.pixels()->bytes.data(), image.pixelWidth(), image.pixelHeight());
      if (!shared) {
        faults.push_back(shared.error().message);
        break;
      }
      pixels.push_back(std::move(*shared));
      json links = json::array();
      for (const auto& link : rendered.links)
        links.push_back({{"url", link.url},
                         {"x", link.frame.x},
                         {"y", link.frame.y},
                         {"width", link.frame.width},
                         {"height", link.frame.height}});
      // The peer needs the pixel width and height to map the buffer, since the shared memory
      // itself carries no dimensions.
      entries.push_back({{"date", entry.date.secondsSince1970},
                         {"width", image.pixelWidth()},
                         {"height", image.pixelHeight()},
                         {"scale", settings.scale},
                         {"widgetURL", rendered.widgetURL ? json(*rendered.widgetURL) : json(nullptr)},
                         {"links", links}});
    }
    // Borrowed numbers: `pixels` must stay alive until the reply is sent. The peer receives
    // descriptors of its own, so ours can be closed when this method returns.
    std::vector<int> fds;
    for (const auto& fd : pixels) fds.push_back(fd.get());
    reply({{"op", "outcome"},
           {"slot", request.value("slot", -1)},
           {"request", std::string(widgets::requestName(kept.outcome.request))},
           {"faults", faults},
           {"completionCalls", kept.outcome.completionCalls},
           {"policy", policyJson(kept.outcome.policy)},
           {"seconds", kept.outcome.seconds},
           {"drawSeconds", std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStarted).count()},
           {"entries", entries}},
          fds);
  }

  const LoadedExtension& extension_;
  int socket_;
  HostThreads threads_;
  std::mutex mutex_;
  std::map<int, Kept> kept_;  // GUARDED_BY(mutex_)
};

}  // namespace

void serveWidgets(const LoadedExtension& extension, int socket, const ServeOptions& options) {
  dispatch::MainLoop::bindToCurrentThread();
  auto* server = new Server(extension, socket, options);  // lives until the process ends
  std::thread([server] { server->readRequests(); }).detach();
  if (!Clock::isManual()) {
    // Sleeps until a task is ready or a delayed one falls due; the reader ends the process.
    for (;;) dispatch::MainLoop::runFor(365.0 * 24 * 3600);
  }
  // A simulated clock: advanced in ticks of real time, firing what fell due.
  auto started = std::chrono::steady_clock::now();
  const foundation::Date start = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::duration<double>(options.tick));
    // Taken from the total time elapsed, not summed tick by tick, so late wake-ups do not add up.
    // At speed 60, 2.5 real seconds put the clock 150 seconds past `start`.
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Clock::set(start.addingSeconds(real * options.speed));
    dispatch::MainLoop::runUntilIdle();
  }
}

}  // namespace widgethost
