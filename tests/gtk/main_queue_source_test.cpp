/*
 * Runs a MainQueueSource on a GMainContext private to each test and checks that it carries tasks
 * from Queue::main() into that loop. The fixture pushes the context as the thread's default and
 * iterates it until a condition holds. The tests post from another thread, wait out a real delay,
 * step a set clock, and post after the source is destroyed. The main queue and the clock are
 * shared by the tests, so both are put back before the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "gtk/MainQueueSource.h"

namespace {
using dispatch::MainLoop;
using dispatch::Queue;
using foundation::Clock;
using velora_gtk::MainQueueSource;

// A private context the test iterates; a guard ends a blocking iteration that is never woken.
class OnAContext : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
  }
  void TearDown() override {
    // The main queue outlives the test, so leftover tasks run here rather than in the next test's
    // loop.
    MainLoop::runUntilIdle();
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  // Iterates (blocking) until `condition` holds or `seconds` of real time pass; tells which.
  template <class F>
  bool iterateUntil(F condition, double seconds = 5) {
    bool late = false;
    GSource* guard = g_timeout_source_new(static_cast<guint>(seconds * 1000));
    g_source_set_callback(
        guard,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    g_source_attach(guard, context_);
    while (!condition() && !late) g_main_context_iteration(context_, TRUE);
    // The guard's callback writes to the local `late`, so the source must leave the context before
    // this function returns.
    g_source_destroy(guard);
    g_source_unref(guard);
    return condition();
  }
  GMainContext* context_ = nullptr;
};

TEST_F(OnAContext, ATaskFromAnotherThreadWakesTheLoopAndRunsOnIt) {
  MainQueueSource source(context_);
  std::size_t reported = 0;
  source.setAfterRun([&](std::size_t ran) { reported += ran; });
  std::thread::id ranOn;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Queue::main()->async([&] { ranOn = std::this_thread::get_id(); });
  });
  EXPECT_TRUE(iterateUntil([&] { return ranOn != std::thread::id{}; }));
  poster.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(reported, 1u);
  // With nothing to do the source is not ready: the loop would sleep.
  EXPECT_FALSE(g_main_context_pending(context_));
}

TEST_F(OnAContext, ADelayedTaskRunsWhenDueAndNotBefore) {
  MainQueueSource source(context_);
  bool fired = false;
  auto start = std::chrono::steady_clock::now();
  Queue::main()->after(0.15, [&] { fired = true; });
  EXPECT_FALSE(g_main_context_pending(context_));
  EXPECT_TRUE(iterateUntil([&] { return fired; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST_F(OnAContext, OnASetClockSettingTheClockRunsWhatFellDue) {
  MainQueueSource source(context_);
  // From here due times follow the set clock. The 60 seconds pass only through Clock::step, well
  // inside the guard's 5 real seconds.
  Clock::set(foundation::Date{1'000'000});
  bool fired = false;
  Queue::main()->after(60, [&] { fired = true; });
  EXPECT_FALSE(g_main_context_pending(context_));
  std::thread stepper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Clock::step(60);
  });
  EXPECT_TRUE(iterateUntil([&] { return fired; }));
  stepper.join();
  Clock::useSystem();
}

TEST_F(OnAContext, AGoneSourceRunsNothingMore) {
  { MainQueueSource source(context_); }
  bool ran = false;
  Queue::main()->async([&] { ran = true; });
  // Non-blocking iterations drain whatever is ready; with no source attached, the queued task must
  // stay untouched.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  EXPECT_FALSE(ran);
  MainLoop::runUntilIdle();
  EXPECT_TRUE(ran);
}

}  // namespace
