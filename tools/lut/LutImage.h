#pragma once
// LUT images, the form the looks ship in: 64 tiles of 64 x 64 pixels (w and h multiples of
// 64, (w / 64) * (h / 64) = 64), numbered row by row from the top left; in tile t the pixel
// at (x, y) is the output for red x, green y, blue t.
#include <string>

#include "Cube.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace lut {

// The tiles across a LUT image of width x height pixels, or why that size is none.
foundation::Result<int> lutTilesAcross(int width, int height);
// The same for an image's size; an image without pixels is none.
foundation::Result<int> lutTilesAcross(const imaging::Image& image);

// The image's 64^3 cube: each pixel's colour / 255 (as the image holds it). REQUIRES: valid.
Cube cubeFromLutImage(const imaging::Image& image);

// The same cube as the colour-cube filter and its kernel take it: 64^3 entries of four floats
// (red fastest, alpha 1), malloc'd (the caller frees it with std::free, or hands it to a data
// object that does); null when memory runs out. REQUIRES: valid.
float* filterCubeFromLutImage(const imaging::Image& image);

// The cube (resampled to 64 when needed) as an opaque LUT image `tilesAcross` tiles wide
// (8 gives 512 x 512); colours clamped to 0..1 and rounded to 8 bits.
imaging::Image lutImageFromCube(const Cube& cube, int tilesAcross = 8);

}  // namespace lut
