#pragma once
// View animations. Inside an animation block, opacity (view alpha) changes are recorded as
// animations: the model value changes at once; the presentation value moves from the old
// model value to the new one over the duration, starting after the delay, timed by
// foundation::Clock. Other changes made inside the block take effect at once. The completion
// runs on the main queue once the animation has ended (finished = true). Main thread only.
#include <functional>

#include "foundation/Export.h"
#include "ui/Layer.h"

namespace ui {

using UIViewAnimationOptions = unsigned long;
constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0x00000;
constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 0x10000;
constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 0x20000;
constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 0x30000;

// Progress 0..1 along `curve` at time fraction t (clamped to 0..1).
VELORA_EXPORT double curveProgress(AnimationCurve curve, double t);

// The animation block being recorded on this thread, if any.
struct VELORA_EXPORT AnimationTransaction {
  double duration = 0;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::easeInOut;
  double startSeconds = 0;  // clock time when the block ran
  static const AnimationTransaction* current();
};

// Runs `animations` as one animation block and schedules `completion`.
VELORA_EXPORT void runAnimationBlock(double duration, double delay, UIViewAnimationOptions options,
                                     const std::function<void()>& animations, std::function<void(bool)> completion);

}  // namespace ui
