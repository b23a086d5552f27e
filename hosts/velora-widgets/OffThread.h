#pragma once
// Work that must not run on the UI thread (SQLite, files), run on a GIO worker thread with its
// result handed back to the thread that asked, in its thread-default main context:
//
//   runOffThread<int>(closing, [folder] { return readStatus(folder); },
//                     [this](int status) { statusRead(status); });
//
// `work` runs once on a worker and must not touch GTK or what the UI thread owns; `done` runs
// once on the asking thread, unless `cancellable` (may be null) is cancelled first: then never.
#include <gio/gio.h>

#include <functional>
#include <optional>
#include <utility>

#include "gtk/Owned.h"

namespace board {

template <class T>
void runOffThread(GCancellable* cancellable, std::function<T()> work, std::function<void(T)> done) {
  struct Job {
    std::function<T()> work;
    std::function<void(T)> done;
    std::optional<T> result;
  };
  auto* job = new Job{std::move(work), std::move(done), std::nullopt};
  auto delivered = +[](GObject*, GAsyncResult* result, gpointer data) {
    auto* finished = static_cast<Job*>(data);
    GCancellable* cancelled = g_task_get_cancellable(G_TASK(result));
    if ((cancelled && g_cancellable_is_cancelled(cancelled)) || !finished->result) return;
    finished->done(std::move(*finished->result));
  };
  auto task = velora_gtk::Owned<GTask>::adopt(g_task_new(nullptr, cancellable, delivered, job));
  g_task_set_task_data(task.get(), job, [](gpointer data) { delete static_cast<Job*>(data); });
  g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer data, GCancellable*) {
    auto* working = static_cast<Job*>(data);
    working->result = working->work();
    g_task_return_boolean(running, TRUE);
  });
}

}  // namespace board
