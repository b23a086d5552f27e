#pragma once
// A look's LUT image: its transforms sampled at the 64^3 entries of the cube and laid out as the
// lut tool's LUT images are (LutImage.h there).
#include <vector>

#include "ColorTransforms.h"
#include "imaging/Image.h"

namespace assets {

// The opaque LUT image of a look's transforms, `tilesAcross` tiles wide (8 gives 512 x 512,
// 64 gives 4096 x 64). REQUIRES: tilesAcross divides 64.
imaging::Image renderLookLut(const std::vector<ColorTransform>& transforms, int tilesAcross = 8);

}  // namespace assets
