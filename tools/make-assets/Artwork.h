#pragma once
// The bundles' other pictures: the app's logos, the widget placeholder and the slider thumb.
#include "imaging/Image.h"

namespace assets {

// The app's mark for the photo widget's corner: white with a soft dark halo so it reads over
// any photo; transparent around. 132 x 132 (44 points at 3x).
imaging::Image drawLogoVelora();
// The theme logo of header bars: a rounded colour tile with the mark. 126 x 126.
imaging::Image drawLogoTheme();
// A soft, non-photographic landscape shown before a photo is available. 612 x 612, opaque.
imaging::Image drawPlaceholder();
// The exposure slider's thumb: an orange disc with a white rim and a soft shadow. 60 x 60.
imaging::Image drawSliderThumb();

}  // namespace assets
