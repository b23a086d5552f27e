#pragma once
// Internals of ui/Animation.h that its tests reach: not part of the toolkit's interface.
#include "ui/Animation.h"

namespace ui::detail {

// The curve named by the option bits 16..19 (0 and unknown values: ease in and out).
AnimationCurve curveFromOptions(UIViewAnimationOptions options);

}  // namespace ui::detail
