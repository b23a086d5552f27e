#pragma once
// Dispatch queues. A queue runs its tasks one at a time, in submission order.
//  - The main queue has no thread of its own: the host's main thread runs it through
//    MainLoop (until idle, for a duration, or until a condition holds).
//  - A serial queue made with Queue::serial owns one worker thread; the thread ends once the
//    last reference to the queue is gone and its submitted tasks have run.
//  - after(delay) is timed by foundation::Clock: on a set clock, a task fires when the clock
//    is stepped to or past its due time, and only then; on the system clock, in real time;
//    on a running clock (Clock::run), in real time at the clock's speed.
//    Tasks that fall due at the same time run in the order they were scheduled.
// All members are thread-safe.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Export.h"

namespace dispatch {

using Task = std::function<void()>;

class VELORA_EXPORT Queue {
 public:
  struct State;

  // The one main queue.
  static std::shared_ptr<Queue> main();
  // A new serial queue with the given label ("session queue").
  static std::shared_ptr<Queue> serial(std::string label);
  // The queue whose task is running on this thread; the main queue on the main thread
  // (see MainLoop); none on other threads.
  static std::shared_ptr<Queue> current();

  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  const std::string& label() const;
  bool isMain() const;
  bool isCurrent() const;

  void async(Task task);
  // Runs `task` on this queue and waits for it. Submitting onto the queue the caller is
  // already running on would deadlock on the platform; here the task runs at once, inline,
  // and a diagnostic line names the queue, so the mistake is neither fatal nor silent.
  void sync(Task task);
  void after(double seconds, Task task);

  // Tasks submitted and not yet run (ready and delayed).
  std::size_t pending() const;

 private:
  explicit Queue(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
  friend class MainLoop;
};

// The run loop of the main queue. The thread that first calls bindToCurrentThread() or any
// run function becomes the main thread.
class VELORA_EXPORT MainLoop {
 public:
  static void bindToCurrentThread();
  static bool isMainThread();

  // Runs ready tasks and delayed tasks that are due, until none is left; returns how many ran.
  static std::size_t runUntilIdle();
  // Runs the main queue for `seconds` of clock time. On a set clock the clock is stepped from
  // one due task to the next (on every queue) and ends `seconds` later; on the system clock it
  // waits in real time.
  static void runFor(double seconds);
  // Runs until `condition` holds (checked after each task) or `timeoutSeconds` of clock time
  // have passed; tells which.
  static bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

  // For a host whose own event loop runs the main queue (runUntilIdle when work is due):
  // `wakeUp` is called whenever the main queue may have work sooner than the host last asked
  // (a task submitted or scheduled on it, the clock set or stepped), on the thread that caused
  // it, with no lock of the queue held. It must be thread-safe and quick (wake the loop, no
  // more). One at a time: a new one replaces the old; an empty one stops the calls. After
  // setWakeUp returns, the replaced callback is no longer called.
  static void setWakeUp(std::function<void()> wakeUp);
  // Seconds of clock time until the main queue's earliest task is due: 0 when one is ready
  // or due now, nullopt when it has none. Thread-safe.
  static std::optional<double> secondsUntilDue();

  // The earliest due time (clock seconds since 1970) of a delayed task on any queue.
  static std::optional<double> nextDue();
  // Sleeps, running nothing, until the main queue has a task ready, any queue schedules a
  // delayed task, or `deadline` (real time) passes; never moves the clock. A host that waits
  // for work this way and runs the main queue when woken polls nothing.
  static void waitForWork(std::chrono::steady_clock::time_point deadline);
};

}  // namespace dispatch
