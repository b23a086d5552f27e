#pragma once
// HostThreads: a fixed set of host threads taking tasks in submission order, the threads the
// host calls providers on. The threads share their state with the pool, so abandon() can leave
// a thread stuck in a provider behind without it touching freed memory later. Thread-safe.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/ThreadAnnotations.h"

namespace widgethost {

class HostThreads {
 public:
  explicit HostThreads(int count);
  // Runs the tasks already submitted, then ends the threads.
  ~HostThreads();
  HostThreads(const HostThreads&) = delete;
  HostThreads& operator=(const HostThreads&) = delete;

  void submit(std::function<void()> task);
  // Stops taking tasks and lets the threads go without waiting for them.
  void abandon();

 private:
  struct State {
    foundation::Mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks GUARDED_BY(mutex);
    bool stopping GUARDED_BY(mutex) = false;
  };
  static void work(State& state);
  void stop();

  std::shared_ptr<State> state_;
  std::vector<std::thread> threads_;
};

}  // namespace widgethost
