#include "dispatch/Queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

namespace dispatch {

using foundation::Clock;
using foundation::MutexLock;

struct Queue::State {
  std::string label;
  bool isMain = false;

  mutable foundation::Mutex mutex;
  std::condition_variable wake;
  std::deque<Task> ready GUARDED_BY(mutex);
  std::multimap<double, Task> delayed GUARDED_BY(mutex);  // due time -> task
  bool released GUARDED_BY(mutex) = false;                // no Queue object refers to it
  bool running GUARDED_BY(mutex) = false;                 // a task of this queue is running
  // Delayed tasks scheduled on any queue so far; counted on the main queue's state only, whose
  // mutex waitForWork sleeps on.
  std::uint64_t scheduled GUARDED_BY(mutex) = 0;
  std::thread worker;  // serial queues only

  // Moves delayed tasks that are due into `ready`.
  void promoteDue() REQUIRES(mutex) {
    double now = Clock::now().secondsSince1970;
    while (!delayed.empty() && delayed.begin()->first <= now) {
      ready.push_back(std::move(delayed.begin()->second));
      delayed.erase(delayed.begin());
    }
  }
  // Nothing ready and nothing running (delayed tasks may wait).
  bool quiet() const {
    MutexLock lock(mutex);
    return ready.empty() && !running;
  }
  std::optional<double> nextDue() const {
    MutexLock lock(mutex);
    if (delayed.empty()) return std::nullopt;
    return delayed.begin()->first;
  }
};

namespace {

thread_local Queue::State* tCurrent = nullptr;
// The host's wake-up call for the main queue (MainLoop::setWakeUp). Calls hold the mutex, so
// that a callback replaced is never called again once setWakeUp has returned.
struct WakeUp {
  foundation::Mutex mutex;
  std::function<void()> call GUARDED_BY(mutex);
};
WakeUp& wakeUp() {
  static WakeUp instance;
  return instance;
}
void wakeHost() {
  auto& w = wakeUp();
  MutexLock lock(w.mutex);
  if (w.call) w.call();
}
std::atomic<bool> gMainBound{false};
std::thread::id gMainThread;

// Every live queue state, so that a change of the clock wakes them all.
struct Registry {
  foundation::Mutex mutex;
  std::vector<std::weak_ptr<Queue::State>> states GUARDED_BY(mutex);
  // Serial queues falling quiet, counted while waitForSerialQueues waits for them.
  foundation::Mutex quietMutex;
  std::condition_variable quietWake;
  std::uint64_t quietings GUARDED_BY(quietMutex) = 0;
  std::atomic<int> quietWaiters{0};

  Registry() {
    Clock::addObserver([this] {
      wakeAll();
      wakeHost();
    });
  }
  void add(const std::shared_ptr<Queue::State>& state) {
    MutexLock lock(mutex);
    std::erase_if(states, [](auto& weak) { return weak.expired(); });
    states.push_back(state);
  }
  std::vector<std::shared_ptr<Queue::State>> live() {
    MutexLock lock(mutex);
    std::vector<std::shared_ptr<Queue::State>> out;
    for (auto& weak : states)
      if (auto state = weak.lock()) out.push_back(state);
    return out;
  }
  void wakeAll() {
    for (auto& state : live()) {
      MutexLock lock(state->mutex);
      state->wake.notify_all();
    }
  }
  // Waits (real time, bounded) until no serial queue has work ready or running, so that a
  // set clock moves on only once what is due now has run. Woken by fellQuiet(), not by polling.
  void waitForSerialQueues() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    quietWaiters.fetch_add(1);
    for (;;) {
      std::uint64_t seen = 0;
      {
        MutexLock lock(quietMutex);
        seen = quietings;
      }
      bool quiet = true;
      for (auto& state : live())
        if (!state->isMain && !state->quiet()) quiet = false;
      if (quiet) break;
      // A queue that falls quiet after the look above has counted itself since `seen`.
      MutexLock lock(quietMutex);
      if (!quietWake.wait_until(lock.native(), deadline, [&]() REQUIRES(quietMutex) { return quietings != seen; }))
        break;
    }
    quietWaiters.fetch_sub(1);
  }
  // Called by a serial queue's worker when it has nothing ready and nothing running. Costs one
  // atomic read unless waitForSerialQueues is waiting: a worker that reads no waiter went quiet
  // before the waiter looked at its queue (both go through the queue's mutex), so none is missed.
  void fellQuiet() {
    if (quietWaiters.load() == 0) return;
    MutexLock lock(quietMutex);
    ++quietings;
    quietWake.notify_all();
  }
  std::optional<double> earliestDue() {
    std::optional<double> earliest;
    for (auto& state : live())
      if (auto due = state->nextDue(); due && (!earliest || *due < *earliest)) earliest = due;
    return earliest;
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void runTask(Queue::State* state, Task& task) {
  Queue::State* previous = tCurrent;
  tCurrent = state;
  task();
  tCurrent = previous;
}

void workerLoop(std::shared_ptr<Queue::State> state) {
  MutexLock lock(state->mutex);
  for (;;) {
    state->promoteDue();
    if (!state->ready.empty()) {
      Task task = std::move(state->ready.front());
      state->ready.pop_front();
      state->running = true;
      lock.unlock();
      runTask(state.get(), task);
      task = nullptr;
      lock.lock();
      state->running = false;
      continue;
    }
    registry().fellQuiet();
    if (state->released) return;
    // A set clock reaches a due time only when it is set, which wakes this thread; a running
    // one gets there in real time at its own speed.
    std::optional<double> wait;
    if (!state->delayed.empty()) wait = Clock::realSecondsUntil(foundation::Date{state->delayed.begin()->first});
    if (wait) {
      state->wake.wait_for(lock.native(), std::chrono::duration<double>(*wait));
    } else {
      state->wake.wait(lock.native());
    }
  }
}

void bindMain() {
  bool expected = false;
  if (gMainBound.compare_exchange_strong(expected, true)) gMainThread = std::this_thread::get_id();
}

}  // namespace

Queue::Queue(std::shared_ptr<State> state) : state_(std::move(state)) { registry().add(state_); }

Queue::~Queue() {
  {
    MutexLock lock(state_->mutex);
    state_->released = true;
    state_->wake.notify_all();
  }
  if (state_->worker.joinable()) {
    if (state_->worker.get_id() == std::this_thread::get_id())
      state_->worker.detach();
    else
      state_->worker.join();
  }
}

std::shared_ptr<Queue> Queue::main() {
  static std::shared_ptr<Queue> instance = [] {
    auto state = std::make_shared<State>();
    state->label = "main";
    state->isMain = true;
    return std::shared_ptr<Queue>(new Queue(state));
  }();
  return instance;
}

std::shared_ptr<Queue> Queue::serial(std::string label) {
  auto state = std::make_shared<State>();
  state->label = std::move(label);
  std::shared_ptr<Queue> queue(new Queue(state));
  state->worker = std::thread(workerLoop, state);
  return queue;
}

std::shared_ptr<Queue> Queue::current() {
  if (tCurrent == nullptr) return MainLoop::isMainThread() ? main() : nullptr;
  if (tCurrent->isMain) return main();
  // Serial queues are found through the registry; their Queue object may already be gone.
  return nullptr;
}

const std::string& Queue::label() const { return state_->label; }
bool Queue::isMain() const { return state_->isMain; }

bool Queue::isCurrent() const {
  if (tCurrent == state_.get()) return true;
  return state_->isMain && tCurrent == nullptr && MainLoop::isMainThread();
}

void Queue::async(Task task) {
  {
    MutexLock lock(state_->mutex);
    // Delayed tasks that are already due go first: they fell due before this submission.
    state_->promoteDue();
    state_->ready.push_back(std::move(task));
    state_->wake.notify_all();
  }
  if (state_->isMain) wakeHost();
}

void Queue::sync(Task task) {
  if (isCurrent()) {
    foundation::Log::diagnostic("dispatch: sync onto the queue \"" + state_->label +
                                "\" from a task already running on it; ran the task inline instead of deadlocking");
    runTask(state_.get(), task);
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  async([&task, &done] {
    task();
    done.set_value();
  });
  finished.wait();
}

void Queue::after(double seconds, Task task) {
  double due = Clock::now().secondsSince1970 + std::max(seconds, 0.0);
  {
    MutexLock lock(state_->mutex);
    state_->delayed.emplace(due, std::move(task));
    state_->wake.notify_all();
  }
  if (state_->isMain) wakeHost();
  // A main thread waiting for work learns of the new due time.
  auto& main = *Queue::main()->state_;
  MutexLock lock(main.mutex);
  ++main.scheduled;
  main.wake.notify_all();
}

std::size_t Queue::pending() const {
  MutexLock lock(state_->mutex);
  return state_->ready.size() + state_->delayed.size();
}

void MainLoop::bindToCurrentThread() { bindMain(); }

bool MainLoop::isMainThread() { return gMainBound.load() && gMainThread == std::this_thread::get_id(); }

std::size_t MainLoop::runUntilIdle() {
  bindMain();
  auto& state = *Queue::main()->state_;
  std::size_t ran = 0;
  MutexLock lock(state.mutex);
  for (;;) {
    state.promoteDue();
    if (state.ready.empty()) return ran;
    Task task = std::move(state.ready.front());
    state.ready.pop_front();
    lock.unlock();
    runTask(&state, task);
    task = nullptr;
    ++ran;
    lock.lock();
  }
}

bool MainLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  bindMain();
  auto& state = *Queue::main()->state_;
  const double end = Clock::now().secondsSince1970 + std::max(timeoutSeconds, 0.0);
  for (;;) {
    // Run one task at a time so the condition is checked after each.
    for (;;) {
      if (condition && condition()) return true;
      MutexLock lock(state.mutex);
      state.promoteDue();
      if (state.ready.empty()) break;
      Task task = std::move(state.ready.front());
      state.ready.pop_front();
      lock.unlock();
      runTask(&state, task);
    }
    double now = Clock::now().secondsSince1970;
    if (now >= end) return condition && condition();
    if (Clock::isManual()) {
      // Time moves on only once the serial queues have run what is ready, and the main
      // queue has taken what they handed it.
      registry().waitForSerialQueues();
      if (!state.quiet()) continue;
      auto due = registry().earliestDue();
      double target = due && *due <= end ? std::max(*due, now) : end;
      if (target > now) Clock::set(foundation::Date{target});
    } else {
      MutexLock lock(state.mutex);
      double wakeAt = end;
      if (!state.delayed.empty()) wakeAt = std::min(wakeAt, state.delayed.begin()->first);
      // With a condition, wake at least every 10 ms so conditions set by other threads are
      // seen; without one, sleep until a task is ready or an earlier delayed task arrives.
      double wait = Clock::realSecondsUntil(foundation::Date{wakeAt}).value_or(0);
      if (condition) wait = std::min(wait, 0.01);
      state.wake.wait_for(lock.native(), std::chrono::duration<double>(wait), [&]() REQUIRES(state.mutex) {
        return !state.ready.empty() || (!state.delayed.empty() && state.delayed.begin()->first < wakeAt);
      });
    }
  }
}

void MainLoop::runFor(double seconds) { runUntil(nullptr, seconds); }

std::optional<double> MainLoop::nextDue() { return registry().earliestDue(); }

void MainLoop::waitForWork(std::chrono::steady_clock::time_point deadline) {
  bindMain();
  auto& state = *Queue::main()->state_;
  MutexLock lock(state.mutex);
  const std::uint64_t scheduled = state.scheduled;
  state.wake.wait_until(lock.native(), deadline,
                        [&]() REQUIRES(state.mutex) { return !state.ready.empty() || state.scheduled != scheduled; });
}

void MainLoop::setWakeUp(std::function<void()> call) {
  registry();  // so that a change of the clock reaches the host too
  auto& w = wakeUp();
  MutexLock lock(w.mutex);
  w.call = std::move(call);
}

std::optional<double> MainLoop::secondsUntilDue() {
  auto& state = *Queue::main()->state_;
  MutexLock lock(state.mutex);
  if (!state.ready.empty()) return 0.0;
  if (state.delayed.empty()) return std::nullopt;
  return std::max(state.delayed.begin()->first - Clock::now().secondsSince1970, 0.0);
}

}  // namespace dispatch
