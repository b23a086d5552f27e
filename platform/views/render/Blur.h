#pragma once
// A Gaussian-like blur of an 8-bit alpha image: two box blurs each way (a tent, close
// enough for soft shadows).
#include <cstdint>

namespace views::paint {

// Blurs `width` x `height` bytes (rows `stride` apart) in place with standard deviation
// `sigma` pixels. Nothing happens for sigma below half a pixel.
void blurAlpha(std::uint8_t* data, int width, int height, int stride, double sigma);

}  // namespace views::paint
