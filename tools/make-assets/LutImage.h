#pragma once
// LUT images: a 64 x 64 x 64 colour table laid out as 64 tiles of 64 x 64 pixels. Tiles go row
// by row from the top left; in tile t, the pixel at column x, row y holds the output colour for
// red index x, green index y and blue index t.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ColorTransforms.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace assets {

constexpr int kCubeSide = 64;

// The layout error of a w x h LUT image, or none when it is valid: w and h multiples of 64 and
// (w / 64) * (h / 64) = 64.
std::optional<std::string> lutLayoutProblem(int width, int height);

// The opaque LUT image, `tilesAcross` tiles wide (8 gives 512 x 512, 64 gives 4096 x 64), of
// the table whose entry for indices (r, g, b) is `colour(r, g, b)` (8-bit RGB).
// REQUIRES: tilesAcross divides 64.
using CubeEntry = std::array<std::uint8_t, 3>;
imaging::Image renderLut(const std::function<CubeEntry(int r, int g, int b)>& colour, int tilesAcross = 8);

// The LUT image of a look's transforms.
imaging::Image renderLookLut(const std::vector<ColorTransform>& transforms, int tilesAcross = 8);

// The table a LUT image holds, entry (r, g, b) at (b * 64 + g) * 64 + r; an Error naming the
// layout problem for an image that is not a LUT. Colours are taken as stored (premultiplied).
foundation::Result<std::vector<CubeEntry>> readLut(const imaging::UIImage& image);

}  // namespace assets
