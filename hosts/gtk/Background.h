#pragma once
// Work off the UI thread, its result back on it:
//
//   runInBackground(closing, [path] { return readSomething(path); },
//                   [window](Result<Thing> thing) { show(window, std::move(thing)); });
//
// `work` runs once on a worker thread (GLib's task pool) and must not touch GTK; `done` then runs
// on the thread-default main context of the caller (the UI thread), with what `work` returned,
// unless `cancellable` (may be null) was cancelled first: then never. Call on a thread that runs
// a GLib main context. Both callables, and what they capture, may be destroyed on either thread:
// capture no GTK object by owning reference (a widget kept alive only by a lambda could be
// finalized off the UI thread); cancel instead, when the widget goes.
#include <gio/gio.h>

#include <optional>
#include <type_traits>
#include <utility>

#include "gtk/Owned.h"

namespace velora_gtk {

template <class Work, class Done>
void runInBackground(GCancellable* cancellable, Work work, Done done) {
  using Result = std::invoke_result_t<Work&>;
  struct Job {
    Work work;
    Done done;
    std::optional<Result> result;  // written by the worker
  };
  auto* job = new Job{std::move(work), std::move(done), std::nullopt};
  auto delivered = [](GObject*, GAsyncResult* result, gpointer data) {
    auto* finished = static_cast<Job*>(data);
    if (g_cancellable_is_cancelled(g_task_get_cancellable(G_TASK(result))) || !finished->result) return;
    finished->done(std::move(*finished->result));
  };
  // The task (and with it the job) lives until the result has been delivered.
  auto task = Owned<GTask>::adopt(g_task_new(nullptr, cancellable, delivered, job));
  g_task_set_task_data(task.get(), job, [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer data, GCancellable* cancelled) {
    auto* working = static_cast<Job*>(data);
    if (!g_cancellable_is_cancelled(cancelled)) working->result.emplace(working->work());
    g_task_return_boolean(running, TRUE);
  });
}

}  // namespace velora_gtk
