#include "HostRequest.h"

#include <algorithm>
#include <chrono>

#include "HostThreads.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace widgethost {

namespace {
// The host thread one-off requests run on. Never destroyed: a provider that hangs keeps it,
// and the process is ended soon after (see HostRequest.h).
HostThreads& requestThread() {
  static auto* threads = new HostThreads(1);
  return *threads;
}
}  // namespace

foundation::Result<widgets::RequestOutcome> requestOnHostThread(const widgets::WidgetConfiguration& widget,
                                                                widgets::RequestKind kind,
                                                                std::shared_ptr<intents::INIntent> intent,
                                                                widgets::WidgetFamily family, double timeoutSeconds) {
  // The outcome is handed to the main queue, so waiting for it is waiting for main-queue work.
  // Shared with the host thread, which may outlive this call when the provider hangs.
  auto outcome = std::make_shared<std::optional<widgets::RequestOutcome>>();  // main thread only
  widgets::Context context{family, widgets::metrics(family).size, false};
  dispatch::MainLoop::bindToCurrentThread();
  requestThread().submit([outcome, widget, kind, intent, context] {
    auto answered = widget.definition().request(kind, intent, context);
    dispatch::Queue::main()->async(
        [outcome, answered = std::move(answered)]() mutable { *outcome = std::move(answered); });
  });

  using Steady = std::chrono::steady_clock;
  auto started = Steady::now();
  auto deadline = started + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    dispatch::MainLoop::runUntilIdle();
    if (outcome->has_value()) return std::move(**outcome);
    auto now = Steady::now();
    if (now >= deadline) {
      double waited = std::chrono::duration<double>(now - started).count();
      return foundation::Error{"the " + std::string(widgets::requestName(kind)) + " request of " + widget.kind() +
                               " did not return within " + foundation::describe(timeoutSeconds) + " s (waited " +
                               foundation::describe(waited) + " s)"};
    }
    // On the system clock, delayed main-queue tasks fall due in real time too.
    auto wakeAt = deadline;
    if (auto due = dispatch::MainLoop::nextDue(); due && !foundation::Clock::isManual()) {
      double in = *due - foundation::Clock::now().secondsSince1970;
      wakeAt = std::min(
          wakeAt, now + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(std::max(in, 0.0))));
    }
    dispatch::MainLoop::waitForWork(wakeAt);
  }
}

}  // namespace widgethost
