#pragma once
// The platform's main queue run by a GLib main loop, without polling: a GSource that wakes
// the loop when a task is submitted to the main queue (from any thread), sleeps until the
// next delayed task is due, and then runs what is due (dispatch::MainLoop::runUntilIdle).
// On a set clock, a delayed task runs when the clock is set or stepped past its due time.
//
//   MainQueueSource queue;              // on the default main context, while it lives
//   queue.setAfterRun([&](std::size_t ran) { redraw(); });
//
// Made, used and destroyed on the thread that runs the context (the program's main thread,
// which becomes the platform's main thread). One at a time per process: the main queue
// wakes one loop.
#include <glib.h>

#include <cstddef>
#include <functional>

#include "foundation/Export.h"

namespace velora_gtk {

class VELORA_EXPORT MainQueueSource {
 public:
  // Attaches to `context` (null: the default main context) at `priority`.
  explicit MainQueueSource(GMainContext* context = nullptr, int priority = G_PRIORITY_DEFAULT);
  ~MainQueueSource();
  MainQueueSource(const MainQueueSource&) = delete;
  MainQueueSource& operator=(const MainQueueSource&) = delete;

  // Called on the loop's thread after each run with how many tasks ran (at least one).
  void setAfterRun(std::function<void(std::size_t ran)> afterRun);

  struct Source;

 private:
  Source* source_;
};

}  // namespace velora_gtk
