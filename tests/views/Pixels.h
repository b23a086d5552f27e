#pragma once
// Small helpers for tests that look at rendered pixels.
#include <array>
#include <cstdint>
#include <memory>

#include "imaging/Image.h"

namespace views::testing {

// The premultiplied RGBA bytes at pixel (x, y).
inline std::array<int, 4> pixelAt(const imaging::Image& image, int x, int y) {
  const auto& p = *image->pixels();
  const std::uint8_t* px = p.row(y) + static_cast<std::size_t>(x) * 4;
  return {px[0], px[1], px[2], px[3]};
}

// A w x h image of one opaque colour, at scale 1.
inline imaging::Image solidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = pixels->row(y) + x * 4;
      px[0] = r;
      px[1] = g;
      px[2] = b;
      px[3] = 255;
    }
  }
  return imaging::UIImage::withPixels(pixels, 1.0);
}

}  // namespace views::testing
