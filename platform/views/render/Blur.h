#pragma once
// A Gaussian-like blur of an 8-bit alpha image: two box blurs each way (a tent, close
// enough for soft shadows). Internal to the renderer; exported for its tests.
#include <cstdint>

#include "foundation/Export.h"

namespace views::paint {

// Blurs `width` x `height` bytes (rows `stride` apart; bytes between rows are left alone) in
// place with standard deviation `sigma` pixels: two box passes of radius blurRadius(sigma) down
// the columns, then two along the rows, each rounding to bytes, samples beyond the edges
// counting as clear. Nothing happens for sigma below half a pixel (or not a number).
VELORA_EXPORT void blurAlpha(std::uint8_t* data, int width, int height, int stride, double sigma);

// The box radius blurAlpha uses for `sigma` (at least 1): two boxes of width 2r + 1 have
// about the variance of the Gaussian.
VELORA_EXPORT int blurRadius(double sigma);

}  // namespace views::paint
