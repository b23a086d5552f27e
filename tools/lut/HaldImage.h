#pragma once
// HaldCLUT images: a square image of level L is L^3 pixels a side and holds a cube of L^2
// entries a side, entry i = red + green * L^2 + blue * L^4 at pixel (i mod L^3, i div L^3).
// Level 8 (512 x 512) holds exactly the looks' 64^3 cube.
#include "Cube.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace lut {

inline constexpr int kLookHaldLevel = 8;

// The level of a Hald image of width x height pixels, or why that size is none (not square,
// side not a cube of a level 2..16).
foundation::Result<int> haldLevel(int width, int height);

// The cube a Hald image holds, at its own size (L^2); an error says why the image is not one
// (not square, side not a cube of a level 2..16, no pixels).
foundation::Result<Cube> cubeFromHaldImage(const imaging::Image& image);

// The cube (resampled to level^2 when needed) as an opaque Hald image of `level`.
imaging::Image haldImageFromCube(const Cube& cube, int level = kLookHaldLevel);

}  // namespace lut
