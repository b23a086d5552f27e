#include "dispatch/Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"

using dispatch::MainLoop;
using dispatch::Queue;
using foundation::Clock;
using foundation::Date;

namespace {

// Clock and main loop are shared by the whole process, so each test starts from a fixed time with
// an idle loop and hands the system clock back at the end.
class QueueOnSetClock : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::bindToCurrentThread();
    Clock::set(Date{1'000'000});
    MainLoop::runUntilIdle();
  }
  void TearDown() override {
    Clock::set(Date{1e12});  // lets anything still delayed fire and drain
    MainLoop::runUntilIdle();
    Clock::useSystem();
  }
};

TEST_F(QueueOnSetClock, SteppedClockFiresExactlyWhatFellDueInDueOrder) {
  std::vector<std::string> fired;
  auto main = Queue::main();
  main->after(20.0, [&] { fired.push_back("clear at 20"); });
  main->after(5.0, [&] { fired.push_back("5"); });
  main->after(5.0, [&] { fired.push_back("5 again"); });
  main->async([&] { fired.push_back("now"); });

  MainLoop::runUntilIdle();
  EXPECT_EQ(fired, std::vector<std::string>{"now"});
  // 4.999 s is just short of the two tasks due at 5, so nothing new may fire. The next 0.001 s
  // makes both due, and they run in the order they were added.
  Clock::step(4.999);
  MainLoop::runUntilIdle();
  EXPECT_EQ(fired.size(), 1u);
  Clock::step(0.001);
  MainLoop::runUntilIdle();
  EXPECT_EQ(fired, (std::vector<std::string>{"now", "5", "5 again"}));
  // The steps now add up to 19.9 s, still before 20; the 0.2 s that follows passes it.
  Clock::step(14.9);
  MainLoop::runUntilIdle();
  EXPECT_EQ(fired.size(), 3u);
  Clock::step(0.2);
  MainLoop::runUntilIdle();
  EXPECT_EQ(fired.back(), "clear at 20");
  EXPECT_EQ(main->pending(), 0u);
}

TEST_F(QueueOnSetClock, RunForStepsTheClockFromTaskToTask) {
  std::vector<double> firedAt;
  auto main = Queue::main();
  double start = Clock::now().secondsSince1970;
  main->after(3, [&] {
    firedAt.push_back(Clock::now().secondsSince1970 - start);
    main->after(3, [&] { firedAt.push_back(Clock::now().secondsSince1970 - start); });
  });
  main->after(10, [&] { firedAt.push_back(Clock::now().secondsSince1970 - start); });
  // The task at 3 schedules another 3 s later, which fires at 6 within the same run. The one at 10
  // lies beyond 8 and waits. The clock still ends at 8, not at the last task, so running 2 more
  // reaches exactly 10.
  MainLoop::runFor(8);
  EXPECT_EQ(firedAt, (std::vector<double>{3, 6}));
  EXPECT_EQ(Clock::now().secondsSince1970 - start, 8);
  MainLoop::runFor(2);
  EXPECT_EQ(firedAt, (std::vector<double>{3, 6, 10}));
}

TEST_F(QueueOnSetClock, SerialQueueDelayedTasksWaitForTheClock) {
  auto queue = Queue::serial("session queue");
  std::atomic<int> fired{0};
  queue->after(2, [&] { ++fired; });
  // Real time passes here while the set clock stands still, so a queue that timed its delay by
  // real time in this span could be caught.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fired.load(), 0);
  Clock::step(2);
  queue->sync([] {});  // the due task was queued before this one
  EXPECT_EQ(fired.load(), 1);
}

// On a clock running at 600 times real speed, a task a clock minute away is due a tenth of a
// real second later, on a serial queue's thread and on the main queue alike.
TEST(Queue, DelayedTasksComeAtARunningClocksPace) {
  MainLoop::bindToCurrentThread();
  Clock::run(Date{2'000'000}, 600);
  auto queue = Queue::serial("fast clock");
  std::atomic<bool> serialFired{false};
  bool mainFired = false;
  queue->after(60, [&] { serialFired = true; });
  Queue::main()->after(60, [&] { mainFired = true; });
  EXPECT_TRUE(MainLoop::runUntil([&] { return mainFired; }, 30 * 60));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!serialFired && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(serialFired.load());
  EXPECT_GE(Clock::now().secondsSince1970, 2'000'060);
  Clock::useSystem();
}

TEST(Queue, SerialQueueRunsInSubmissionOrderOnOneThread) {
  auto queue = Queue::serial("order");
  std::vector<int> order;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 100; ++i)
    queue->async([&, i] {
      order.push_back(i);
      threads.insert(std::this_thread::get_id());
    });
  // Returns once the hundred tasks before it have run, so the unlocked vector and set can be read
  // here.
  queue->sync([] {});
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(Queue, SyncOntoTheCurrentQueueRunsInlineAndSaysSo) {
  auto queue = Queue::serial("session queue");
  foundation::LogCapture capture;
  bool innerRan = false;
  queue->sync([&] {
    EXPECT_TRUE(queue->isCurrent());
    queue->sync([&] { innerRan = true; });
  });
  EXPECT_TRUE(innerRan);
  // Only the inner sync is reported; the outer one comes from another thread. The main queue call
  // below is made on its own thread and adds the second message.
  ASSERT_EQ(capture.diagnostics().size(), 1u);
  EXPECT_NE(capture.diagnostics()[0].find("session queue"), std::string::npos);

  MainLoop::bindToCurrentThread();
  bool mainRan = false;
  Queue::main()->sync([&] { mainRan = true; });
  EXPECT_TRUE(mainRan);
  EXPECT_EQ(capture.diagnostics().size(), 2u);
}

TEST(Queue, WorkHandedToTheMainQueueRunsOnTheMainThread) {
  MainLoop::bindToCurrentThread();
  auto queue = Queue::serial("worker");
  std::atomic<bool> done{false};
  std::thread::id ranOn;
  queue->async([&] {
    Queue::main()->async([&] {
      ranOn = std::this_thread::get_id();
      done = true;
    });
  });
  // The loop has to be run here for the handed-over task to execute. ranOn is written before the
  // atomic flag, so seeing the flag set makes the plain variable readable.
  EXPECT_TRUE(MainLoop::runUntil([&] { return done.load(); }, 5.0));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The host's loop is woken for every change that can bring main-queue work sooner, from the
// thread that makes it, and learns how long it may sleep.
TEST_F(QueueOnSetClock, TheHostIsWokenAndToldWhenMainQueueWorkIsDue) {
  std::atomic<int> wakes{0};
  MainLoop::setWakeUp([&] { ++wakes; });
  auto main = Queue::main();
  EXPECT_EQ(MainLoop::secondsUntilDue(), std::nullopt);

  main->after(5.0, [] {});
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_DOUBLE_EQ(MainLoop::secondsUntilDue().value(), 5.0);
  Clock::step(2.0);
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_DOUBLE_EQ(MainLoop::secondsUntilDue().value(), 3.0);
  Clock::step(10.0);
  EXPECT_EQ(MainLoop::secondsUntilDue(), 0.0);  // overdue counts as now

  std::thread([&] { main->async([] {}); }).join();
  EXPECT_EQ(wakes.load(), 4);
  EXPECT_EQ(MainLoop::runUntilIdle(), 2u);
  EXPECT_EQ(MainLoop::secondsUntilDue(), std::nullopt);

  // Work on another queue is not the host's to run.
  auto other = Queue::serial("other");
  other->after(1.0, [] {});
  EXPECT_EQ(wakes.load(), 4);

  MainLoop::setWakeUp(nullptr);
  main->async([] {});
  EXPECT_EQ(wakes.load(), 4);
  MainLoop::runUntilIdle();
}

// A main thread waiting for work wakes for a task handed to the main queue and for a delayed
// task scheduled anywhere (so it can sleep until that one's due time), else at its deadline;
// it neither runs the work nor moves the clock.
TEST_F(QueueOnSetClock, WaitForWorkWakesForNewWorkAndAtItsDeadline) {
  using Steady = std::chrono::steady_clock;
  MainLoop::bindToCurrentThread();
  MainLoop::runUntilIdle();
  const Date start = Clock::now();
  auto serial = Queue::serial("scheduler");
  struct Case {
    const char* what;
    std::function<void()> work;
    bool wakes;
  } cases[] = {
      {"a main-queue task", [] { Queue::main()->async([] {}); }, true},
      {"a delayed task on a serial queue", [&] { serial->after(60, [] {}); }, true},
      {"nothing", [] {}, false},
  };
  for (const auto& c : cases) {
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      c.work();
    });
    auto began = Steady::now();
    MainLoop::waitForWork(began + std::chrono::milliseconds(800));
    double waited = std::chrono::duration<double>(Steady::now() - began).count();
    other.join();
    if (c.wakes)
      EXPECT_LT(waited, 0.6) << c.what;
    else
      EXPECT_GE(waited, 0.79) << c.what;
    MainLoop::runUntilIdle();
  }
  EXPECT_EQ(Clock::now(), start);
  ASSERT_TRUE(MainLoop::nextDue().has_value());
  EXPECT_DOUBLE_EQ(*MainLoop::nextDue(), start.secondsSince1970 + 60);
}

}  // namespace
