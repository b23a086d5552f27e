#pragma once
// One-shot timers in real time, for deadlines about time that has passed (a request that does
// not come back, files that settle, a window shown at the latest): they follow the monotonic
// clock, never foundation::Clock, so a simulated clock neither hurries nor stops them. The
// board's dates (entries, reloads, midnight) are ClockAlarms instead. The callable runs once,
// on the thread running the default main context (the UI thread), unless cancelled first.
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace board {

// Calls `action` once after `seconds` of real time (clamped to 0 .. 24 days); returns the
// source id for cancelTimer().
inline guint startTimer(double seconds, std::function<void()> action) {
  auto* held = new std::function<void()>(std::move(action));
  double clamped = std::clamp(seconds, 0.0, 24.0 * 24 * 3600);
  auto fire = [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  };
  auto release = [](gpointer data) { delete static_cast<std::function<void()>*>(data); };
  GSource* source = g_timeout_source_new(static_cast<guint>(std::ceil(clamped * 1000)));
  g_source_set_callback(source, fire, held, release);
  guint id = g_source_attach(source, nullptr);
  g_source_unref(source);
  return id;
}

// Cancels a timer that has not fired; 0 and fired timers are ignored. Sets `id` to 0.
inline void cancelTimer(guint& id) {
  if (id != 0) {
    GSource* source = g_main_context_find_source_by_id(nullptr, id);
    if (source && !g_source_is_destroyed(source)) g_source_destroy(source);
  }
  id = 0;
}

}  // namespace board
