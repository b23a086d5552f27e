#pragma once
// A task that runs on the main queue once foundation::Clock reads a date: a dispatch delayed
// task (Queue::after), so the board's dates come at the pace of whatever clock the program
// runs (the system's, or a simulated one started from --now at --speed). The main queue runs
// in GTK's loop (velora_gtk::MainQueueSource), so the task runs on the UI thread.
//
// Setting an alarm again, cancelling it or destroying it means the task set before never runs;
// the delayed task itself stays queued until its date and then does nothing. Made, set and
// destroyed on the main thread only.
#include <functional>
#include <memory>

#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Date.h"

namespace board {

class ClockAlarm {
 public:
  ClockAlarm() = default;
  ~ClockAlarm() = default;
  ClockAlarm(const ClockAlarm&) = delete;
  ClockAlarm& operator=(const ClockAlarm&) = delete;

  // Runs `task` once when the clock reads `date` (at once, from the loop, when it has).
  void set(foundation::Date date, std::function<void()> task) {
    armed_ = std::make_shared<std::function<void()>>(std::move(task));
    std::weak_ptr<std::function<void()>> armed = armed_;
    dispatch::Queue::main()->after(date.secondsSince1970 - foundation::Clock::now().secondsSince1970, [armed] {
      // Held while it runs: the task may set its alarm again.
      if (auto held = armed.lock()) (*held)();
    });
  }
  void cancel() { armed_.reset(); }

 private:
  std::shared_ptr<std::function<void()>> armed_;  // the task set last; none once cancelled
};

}  // namespace board
