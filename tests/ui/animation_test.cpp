// Animated alpha: model at once, presentation on the clock, completion on the main queue.
#include "ui/detail/Animation.h"

#include <gtest/gtest.h>

#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "ui/View.h"

namespace {
using namespace ui;

// Time in these tests is simulated: the clock stands still until a test steps it, so each expected
// opacity can be worked out exactly.
class Animation : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::Clock::set(foundation::Date{1000});
    // Completions arrive through the main queue, so this thread has to own the loop for
    // runUntilIdle to deliver them here.
    dispatch::MainLoop::bindToCurrentThread();
  }
  // The clock is shared by the whole process; left fixed, it would stop time for whatever test
  // runs next.
  void TearDown() override { foundation::Clock::useSystem(); }
};

TEST_F(Animation, ModelChangesAtOncePresentationFollowsAfterTheDelay) {
  auto v = std::make_shared<UIView>();
  bool finished = false;
  UIView::animateWithDuration(
      1.0, 2.0, UIViewAnimationOptionCurveLinear, [&] { v->setAlpha(0); }, [&](bool done) { finished = done; });
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(v->layer()->presentationOpacity(), 1);
  // The delay of 2 comes before the duration of 1, so at 2.5 the linear fade is (2.5 - 2) / 1 =
  // 0.5 done.
  foundation::Clock::step(2.5);
  EXPECT_DOUBLE_EQ(v->layer()->presentationOpacity(), 0.5);
  // Draining the queue halfway would expose a completion posted too early.
  dispatch::MainLoop::runUntilIdle();
  EXPECT_FALSE(finished);
  // This brings the total to 3, delay plus duration, where the fade ends.
  foundation::Clock::step(0.5);
  EXPECT_EQ(v->layer()->presentationOpacity(), 0);
  dispatch::MainLoop::runUntilIdle();
  EXPECT_TRUE(finished);
}

TEST_F(Animation, CurvesStartAndEndTogetherButDifferInBetween) {
  EXPECT_EQ(detail::curveFromOptions(UIViewAnimationOptionCurveEaseOut), AnimationCurve::easeOut);
  EXPECT_EQ(detail::curveFromOptions(UIViewAnimationOptionCurveLinear), AnimationCurve::linear);
  // Options that name no curve fall back to ease-in-out.
  EXPECT_EQ(detail::curveFromOptions(0), AnimationCurve::easeInOut);
  for (auto curve :
       {AnimationCurve::linear, AnimationCurve::easeIn, AnimationCurve::easeOut, AnimationCurve::easeInOut}) {
    EXPECT_NEAR(curveProgress(curve, 0), 0, 1e-9);
    EXPECT_NEAR(curveProgress(curve, 1), 1, 1e-9);
  }
  // Ease-out moves fast first, ease-in slowly.
  EXPECT_GT(curveProgress(AnimationCurve::easeOut, 0.25), 0.25);
  EXPECT_LT(curveProgress(AnimationCurve::easeIn, 0.25), 0.25);
}

TEST_F(Animation, OnlyChangesInsideTheBlockAreAnimated) {
  auto v = std::make_shared<UIView>();
  UIView::animateWithDuration(0.3, [&] { v->setAlpha(0.2); });
  EXPECT_TRUE(v->layer()->opacityAnimation());
  v->setAlpha(1);  // outside any block: at once, and the running animation goes
  EXPECT_FALSE(v->layer()->opacityAnimation());
  EXPECT_EQ(v->layer()->presentationOpacity(), 1);
  // A zero duration changes at once as well.
  UIView::animateWithDuration(0, [&] { v->setAlpha(0); });
  // The clock has not moved since the call, so 0 here means no animation was started.
  EXPECT_EQ(v->layer()->presentationOpacity(), 0);
}

}  // namespace
