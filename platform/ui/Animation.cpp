/*
 * Records animation blocks and computes their timing curves. A block publishes its transaction
 * through a thread-local pointer while its callable runs, so code that changes a view can ask for
 * the current one and copy its duration, delay, curve and start time. Progress along a curve is
 * computed separately, from a time fraction.
 */
#include "ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "ui/detail/Animation.h"

namespace ui {
namespace {
// Points at a transaction on the stack of runAnimationBlock, so it must not be kept beyond the
// block.
thread_local const AnimationTransaction* tCurrent = nullptr;

// Cubic Bezier timing with control points (x1, y1), (x2, y2), solved for x = t.
double bezier(double x1, double y1, double x2, double y2, double t) {
  auto coord = [](double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // Bisection for the s whose x equals t; it works because x rises with s when x1 and x2 lie in
  // 0..1. Forty halvings leave an interval of 2^-40.
  double lo = 0, hi = 1, s = t;
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (coord(x1, x2, s) < t)
      lo = s;
    else
      hi = s;
  }
  return coord(y1, y2, s);
}
}  // namespace

const AnimationTransaction* AnimationTransaction::current() { return tCurrent; }

AnimationCurve detail::curveFromOptions(UIViewAnimationOptions options) {
  // The curve sits in bits 16 to 19: 0x20000 gives 2, easeOut. Zero and unknown values mean
  // easeInOut.
  switch ((options >> 16) & 0xF) {
    case 1:
      return AnimationCurve::easeIn;
    case 2:
      return AnimationCurve::easeOut;
    case 3:
      return AnimationCurve::linear;
    default:
      return AnimationCurve::easeInOut;
  }
}

double curveProgress(AnimationCurve curve, double t) {
  // NaN counts as finished, since std::clamp would let it through.
  t = std::clamp(std::isnan(t) ? 1.0 : t, 0.0, 1.0);
  switch (curve) {
    case AnimationCurve::linear:
      return t;
    case AnimationCurve::easeIn:
      return bezier(0.42, 0, 1, 1, t);
    case AnimationCurve::easeOut:
      return bezier(0, 0, 0.58, 1, t);
    case AnimationCurve::easeInOut:
      return bezier(0.42, 0, 0.58, 1, t);
  }
  return t;
}

void runAnimationBlock(double duration, double delay, UIViewAnimationOptions options,
                       const std::function<void()>& animations, std::function<void(bool)> completion) {
  AnimationTransaction transaction;
  transaction.duration = std::max(duration, 0.0);
  transaction.delay = std::max(delay, 0.0);
  transaction.curve = detail::curveFromOptions(options);
  transaction.startSeconds = foundation::Clock::now().secondsSince1970;
  // Blocks nest: the outer transaction comes back afterwards. A block of zero duration publishes
  // none of its own, so its changes join the outer block or, without one, take effect at once.
  const AnimationTransaction* outer = tCurrent;
  tCurrent = transaction.duration > 0 ? &transaction : outer;
  if (animations) animations();
  tCurrent = outer;
  if (completion) {
    auto done = std::move(completion);
    // Queued even when the total is 0, so the completion does not run inside this call. A delay of
    // 0.5 and a duration of 0.25 give 0.75 s.
    dispatch::Queue::main()->after(transaction.delay + transaction.duration, [done] { done(true); });
  }
}

}  // namespace ui
