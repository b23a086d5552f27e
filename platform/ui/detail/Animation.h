#pragma once
// Internals of ui/Animation.h that its tests reach (exported for them): not part of the toolkit's interface.
#include "foundation/Export.h"
#include "ui/Animation.h"

namespace ui::detail {

// The curve named by the option bits 16..19 (0 and unknown values: ease in and out).
VELORA_EXPORT AnimationCurve curveFromOptions(UIViewAnimationOptions options);

}  // namespace ui::detail
