/*
 * Worker threads share one mutex-guarded queue and sleep until a task or the stop flag appears;
 * the destructor stops and joins them, while abandon() drops waiting tasks and detaches them.
 */
#include "HostThreads.h"

#include <algorithm>

namespace widgethost {

HostThreads::HostThreads(int count) : state_(std::make_shared<State>()) {
  for (int i = 0; i < std::max(1, count); ++i) threads_.emplace_back([state = state_] { work(*state); });
}

HostThreads::~HostThreads() {
  stop();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

void HostThreads::submit(std::function<void()> task) {
  {
    foundation::MutexLock lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

void HostThreads::abandon() {
  {
    foundation::MutexLock lock(state_->mutex);
    state_->tasks.clear();
  }
  stop();
  for (auto& thread : threads_) thread.detach();
}

void HostThreads::work(State& state) {
  for (;;) {
    std::function<void()> task;
    {
      foundation::MutexLock lock(state.mutex);
      state.wake.wait(lock.native(), [&]() REQUIRES(state.mutex) { return state.stopping || !state.tasks.empty(); });
      // The stop flag alone does not end a thread: with three tasks queued at destruction, all
      // three still run first.
      if (state.tasks.empty()) return;
      task = std::move(state.tasks.front());
      state.tasks.pop_front();
    }
    // Run with the mutex released, so other threads can submit and take tasks meanwhile.
    task();
  }
}

void HostThreads::stop() {
  {
    foundation::MutexLock lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
}

}  // namespace widgethost
