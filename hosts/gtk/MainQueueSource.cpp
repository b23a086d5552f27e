#include "gtk/MainQueueSource.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "dispatch/Queue.h"
#include "foundation/Clock.h"

namespace velora_gtk {

struct MainQueueSource::Source {
  GSource base;
  std::function<void(std::size_t)>* afterRun;  // owned; deleted with the source
};

namespace {

// Whether the main queue has work due now; else how long the loop may sleep (-1: until woken).
bool due(int* timeout) {
  auto seconds = dispatch::MainLoop::secondsUntilDue();
  if (seconds && *seconds <= 0) {
    *timeout = 0;
    return true;
  }
  // A set clock moves only when it is set, and setting it wakes the loop; a running one comes
  // to the due time at its own speed.
  std::optional<double> real;
  if (seconds) real = foundation::Clock::realSecondsUntil(foundation::Clock::now().addingSeconds(*seconds));
  *timeout = real ? static_cast<int>(std::min(std::ceil(*real * 1000), double(G_MAXINT))) : -1;
  return false;
}

gboolean prepare(GSource*, gint* timeout) { return due(timeout); }

gboolean check(GSource*) {
  int timeout = 0;
  return due(&timeout);
}

gboolean run(GSource* source, GSourceFunc, gpointer) {
  std::size_t ran = dispatch::MainLoop::runUntilIdle();
  auto* afterRun = reinterpret_cast<MainQueueSource::Source*>(source)->afterRun;
  if (ran > 0 && *afterRun) (*afterRun)(ran);
  return G_SOURCE_CONTINUE;
}

void finalize(GSource* source) { delete reinterpret_cast<MainQueueSource::Source*>(source)->afterRun; }

GSourceFuncs kFuncs = {prepare, check, run, finalize, nullptr, nullptr};

}  // namespace

MainQueueSource::MainQueueSource(GMainContext* context, int priority)
    : source_(reinterpret_cast<Source*>(g_source_new(&kFuncs, sizeof(Source)))) {
  source_->afterRun = new std::function<void(std::size_t)>;
  g_source_set_priority(&source_->base, priority);
  g_source_set_name(&source_->base, "main queue");
  dispatch::MainLoop::bindToCurrentThread();
  g_source_attach(&source_->base, context);
  // The loop's context, kept by the wake-up call so that a late call still reaches a live one.
  GMainContext* attached = g_main_context_ref(g_source_get_context(&source_->base));
  dispatch::MainLoop::setWakeUp(std::function<void()>(
      [woken = std::shared_ptr<GMainContext>(attached, g_main_context_unref)] { g_main_context_wakeup(woken.get()); }));
}

MainQueueSource::~MainQueueSource() {
  dispatch::MainLoop::setWakeUp(nullptr);
  g_source_destroy(&source_->base);
  g_source_unref(&source_->base);
}

void MainQueueSource::setAfterRun(std::function<void(std::size_t)> afterRun) {
  *source_->afterRun = std::move(afterRun);
}

}  // namespace velora_gtk
