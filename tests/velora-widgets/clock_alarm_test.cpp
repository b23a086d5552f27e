// The board's dated tasks on a set clock: only the task set last runs, once, when the clock
// reaches its date; a cancelled or destroyed alarm runs nothing; a task may set its own alarm
// again while it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClockAlarm.h"

namespace {

using board::ClockAlarm;
using dispatch::MainLoop;
using foundation::Clock;
using foundation::Date;

class ClockAlarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::bindToCurrentThread();
    Clock::set(Date{1'000'000});
  }
  void TearDown() override {
    Clock::set(Date{1e12});  // whatever is still delayed falls due and drains
    MainLoop::runUntilIdle();
    Clock::useSystem();
  }
  static void stepTo(double date) {
    Clock::set(Date{date});
    MainLoop::runUntilIdle();
  }
};

TEST_F(ClockAlarmTest, OnlyTheTaskSetLastRunsOnceItsDateComes) {
  std::vector<std::string> ran;
  ClockAlarm alarm;
  alarm.set(Date{1'000'010}, [&] { ran.push_back("first"); });
  alarm.set(Date{1'000'020}, [&] { ran.push_back("second"); });
  stepTo(1'000'015);
  EXPECT_TRUE(ran.empty());
  stepTo(1'000'020);
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
  stepTo(1'000'100);
  EXPECT_EQ(ran, std::vector<std::string>{"second"});

  // A date already past runs from the loop, not inside set().
  alarm.set(Date{1'000'000}, [&] { ran.push_back("late"); });
  EXPECT_EQ(ran.size(), 1u);
  MainLoop::runUntilIdle();
  EXPECT_EQ(ran.back(), "late");
}

TEST_F(ClockAlarmTest, ACancelledOrDestroyedAlarmRunsNothing) {
  int ran = 0;
  ClockAlarm cancelled;
  cancelled.set(Date{1'000'010}, [&] { ++ran; });
  cancelled.cancel();
  {
    ClockAlarm gone;
    gone.set(Date{1'000'010}, [&] { ++ran; });
  }
  stepTo(1'000'010);
  EXPECT_EQ(ran, 0);
}

// As a tile's next entry does: the task sets its alarm for the next date while it runs.
TEST_F(ClockAlarmTest, ATaskMaySetItsOwnAlarmAgain) {
  std::vector<double> dates;
  ClockAlarm alarm;
  std::function<void()> next = [&] {
    dates.push_back(Clock::now().secondsSince1970);
    if (dates.size() < 3) alarm.set(Clock::now().addingSeconds(60), next);
  };
  alarm.set(Date{1'000'060}, next);
  for (double date = 1'000'060; date <= 1'000'240; date += 60) stepTo(date);
  EXPECT_EQ(dates, (std::vector<double>{1'000'060, 1'000'120, 1'000'180}));
}

}  // namespace
