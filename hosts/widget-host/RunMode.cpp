#include "RunMode.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Arguments.h"
#include "Scheduler.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace widgethost {
namespace {

// A fixed set of host threads taking tasks in order.
class HostThreads {
 public:
  explicit HostThreads(int count) {
    for (int i = 0; i < std::max(1, count); ++i) threads_.emplace_back([this] { work(); });
  }
  ~HostThreads() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
  }
  void submit(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;  // GUARDED_BY(mutex_)
  bool stopping_ = false;                    // GUARDED_BY(mutex_)
  std::vector<std::thread> threads_;
};

struct Shown {
  widgets::WidgetConfiguration widget;
  widgets::WidgetFamily family;
  std::shared_ptr<intents::INIntent> intent;
};

std::string summary(const widgets::RequestOutcome& outcome) {
  std::string text = std::to_string(outcome.entries.size()) + (outcome.entries.size() == 1 ? " entry" : " entries");
  if (!outcome.entries.empty()) text += " from " + outcome.entries.front().date.description();
  if (outcome.policy) text += ", policy " + outcome.policy->description();
  return text;
}

}  // namespace

foundation::Result<std::vector<RunRecord>> runWidgets(const std::vector<widgets::WidgetConfiguration>& widgets,
                                                      const RunOptions& options) {
  using foundation::Clock;
  using foundation::Log;

  std::vector<Shown> shown;
  for (const auto& widget : widgets) {
    if (options.kind && widget.kind() != *options.kind) continue;
    for (auto family : widget.families()) {
      if (options.family && family != *options.family) continue;
      auto intent = widget.definition().makeIntent();
      VELORA_TRY(auto applied, applyParameters(widget.definition().intentClassName() ? options.parameters
                                                                                     : std::vector<std::string>{},
                                               intent.get()));
      (void)applied;
      shown.push_back(Shown{widget, family, intent});
    }
  }
  if (shown.empty()) return foundation::Error{"no widget matches the chosen kind and family"};

  if (options.speed != 1 && !Clock::isManual()) Clock::set(Clock::now());
  dispatch::MainLoop::bindToCurrentThread();

  ReloadScheduler scheduler;
  for (const auto& item : shown)
    scheduler.add(item.widget.kind() + " " + std::string(widgets::familyName(item.family)), Clock::now());

  struct Finished {
    std::size_t slot;
    foundation::Date requestedAt;
    widgets::RequestOutcome outcome;
  };
  std::mutex finishedMutex;
  std::deque<Finished> finished;                    // GUARDED_BY(finishedMutex)
  std::map<std::size_t, int> outstanding;           // main thread only
  std::vector<RunRecord> records;
  const int copies = std::max(1, options.overlap);

  auto threads = std::make_unique<HostThreads>(options.threads);
  const foundation::Date end = Clock::now().addingSeconds(options.duration);
  auto inFlight = [&] {
    int count = 0;
    for (const auto& [slot, copiesLeft] : outstanding) count += std::max(0, copiesLeft);
    return count;
  };
  auto collect = [&] {
    std::deque<Finished> done;
    {
      std::lock_guard lock(finishedMutex);
      done.swap(finished);
    }
    for (auto& item : done) {
      const Shown& target = shown[item.slot];
      const std::string& label = scheduler.label(item.slot);
      for (const auto& fault : item.outcome.faults) Log::diagnostic("fault: " + label + ": " + fault);
      if (item.outcome.seconds > options.slowAfter)
        Log::diagnostic("slow: " + label + ": the timeline request took " + foundation::describe(item.outcome.seconds) +
                        " s (limit " + foundation::describe(options.slowAfter) + " s)");
      // With overlapping copies the slot is rescheduled by the last copy to finish.
      foundation::Date next = --outstanding[item.slot] == 0 ? scheduler.completed(item.slot, item.outcome, Clock::now())
                                                            : scheduler.due(item.slot);
      Log::diagnostic("result " + label + ": " + summary(item.outcome) + "; next request at " + next.description());
      records.push_back(RunRecord{target.widget.kind(), target.family, item.requestedAt, std::move(item.outcome), next});
    }
  };
  auto issue = [&] {
    for (std::size_t slot : scheduler.takeDue(Clock::now())) {
      outstanding[slot] = copies;
      for (int copy = 0; copy < copies; ++copy) {
        foundation::Date requestedAt = Clock::now();
        Log::diagnostic("request timeline " + scheduler.label(slot) +
                        (copies > 1 ? " (copy " + std::to_string(copy + 1) + ")" : std::string()) + " at " +
                        requestedAt.description());
        threads->submit([&, slot, requestedAt] {
          const Shown& target = shown[slot];
          widgets::Context context{target.family, widgets::metrics(target.family).size, false};
          auto outcome = target.widget.definition().timeline(target.intent, context);
          std::lock_guard lock(finishedMutex);
          finished.push_back(Finished{slot, requestedAt, std::move(outcome)});
        });
      }
    }
  };

  while (Clock::now() < end) {
    issue();
    dispatch::MainLoop::runUntilIdle();
    collect();
    double remaining = end.secondsSince(Clock::now());
    if (!Clock::isManual()) {
      dispatch::MainLoop::runFor(std::min(remaining, options.tick > 0 ? options.tick : 0.01));
    } else if (options.tick > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(options.tick));
      dispatch::MainLoop::runFor(std::min(remaining, options.tick * options.speed));
    } else {
      // Stepping without waiting: requests in flight finish before the clock moves, and the
      // clock then jumps to the next due request, so a stepped run is exact.
      while (inFlight() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dispatch::MainLoop::runUntilIdle();
        collect();
      }
      auto next = scheduler.nextDue();
      double step = remaining;
      if (next) step = std::min(remaining, std::max(0.0, next->secondsSince(Clock::now())));
      if (step > 0) dispatch::MainLoop::runFor(step);
    }
  }
  threads.reset();  // joins the host threads: every request issued has finished
  collect();
  return records;
}

}  // namespace widgethost
