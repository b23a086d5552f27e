/*
 * Runs one widget request on a separate thread while the calling thread keeps serving the main
 * loop. The two meet in a shared block holding a mutex, a condition variable and the outcome,
 * which is empty until the request returns. The caller alternates between draining the main loop
 * and a short wait until the outcome arrives or the time is up.
 */
#include "HostRequest.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dispatch/Queue.h"
#include "foundation/Log.h"

namespace widgethost {

foundation::Result<widgets::RequestOutcome> requestOnHostThread(const widgets::WidgetConfiguration& widget,
                                                                widgets::RequestKind kind,
                                                                std::shared_ptr<intents::INIntent> intent,
                                                                widgets::WidgetFamily family, double timeoutSeconds) {
  // Shared with the host thread, which may outlive this call when the provider hangs.
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<widgets::RequestOutcome> outcome;  // GUARDED_BY(mutex)
  };
  auto shared = std::make_shared<Shared>();
  widgets::Context context{family, widgets::metrics(family).size, false};
  // Everything is captured by value, so the thread refers to nothing on the caller's stack and can
  // go on after a timeout. It is detached because a join would block for as long as the provider
  // does.
  std::thread([shared, widget, kind, intent, context] {
    auto outcome = widget.definition().request(kind, intent, context);
    std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
    shared->done.notify_all();
  }).detach();

  dispatch::MainLoop::bindToCurrentThread();
  auto started = std::chrono::steady_clock::now();
  for (;;) {
    // Called without holding the mutex, so the host thread can store its outcome while main loop
    // work runs.
    dispatch::MainLoop::runUntilIdle();
    std::unique_lock lock(shared->mutex);
    // Waits at most 5 ms, so work newly queued for the main loop is soon picked up. The predicate
    // also catches an outcome stored before the wait began.
    if (shared->done.wait_for(lock, std::chrono::milliseconds(5), [&] { return shared->outcome.has_value(); })) break;
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Checked only after a wait that found no outcome, so a result that has arrived wins over an
    // expired limit.
    if (waited > timeoutSeconds)
      return foundation::Error{"the " + std::string(widgets::requestName(kind)) + " request of " + widget.kind() +
                               " did not return within " + foundation::describe(timeoutSeconds) + " s (waited " +
                               foundation::describe(waited) + " s)"};
  }
  // Runs what was queued for the main loop during the last wait, before the outcome is handed
  // over.
  dispatch::MainLoop::runUntilIdle();
  std::lock_guard lock(shared->mutex);
  return std::move(*shared->outcome);
}

}  // namespace widgethost
