/*
 * Converts between a cube and a square picture whose pixels, read row by row, are the cube's
 * entries in storage order. haldLevel works the level out from the size, and cubeFromHaldImage
 * needs its answer before it can index pixels. haldImageFromCube goes the other way and resamples
 * first, so that entries and pixels match one to one.
 */
#include "HaldImage.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lut {

using foundation::Error;

foundation::Result<int> haldLevel(int w, int h) {
  if (w != h) return Error{"a Hald image is square; this one is " + std::to_string(w) + " x " + std::to_string(h)};
  // Stops at the first level whose third power reaches w: 512 gives 8, and 500 also stops at 8 but
  // fails the test below, as 8^3 is not 500.
  int level = 2;
  while (level <= 16 && level * level * level < w) ++level;
  if (level > 16 || level * level * level != w) {
    return Error{"a Hald image is L^3 pixels a side for a level L of 2 to 16 (512 for level 8); this one is " +
                 std::to_string(w)};
  }
  return level;
}

foundation::Result<Cube> cubeFromHaldImage(const imaging::Image& image) {
  if (!image || image->isEmpty()) return Error{"the image has no pixels"};
  const int w = image->pixelWidth();
  VELORA_TRY(const int level, haldLevel(w, image->pixelHeight()));
  const int size = level * level;
  Cube cube = Cube::ofSize(size);
  const imaging::PixelBuffer& pixels = *image->pixels();
  // size^3 is L^6, the same as w * w, so the loop meets each pixel once: at level 8, 64^3 = 262144
  // = 512 * 512.
  for (std::size_t i = 0; i < static_cast<std::size_t>(size) * size * size; ++i) {
    const std::uint8_t* p =
        pixels.row(static_cast<int>(i / static_cast<std::size_t>(w))) + 4 * (i % static_cast<std::size_t>(w));
    for (int c = 0; c < 3; ++c) cube.rgb[3 * i + static_cast<std::size_t>(c)] = static_cast<float>(p[c]) / 255.0f;
  }
  return cube;
}

imaging::Image haldImageFromCube(const Cube& source, int level) {
  const int size = level * level;
  const int side = size * level;
  const Cube cube = resampleCube(source, size);
  auto pixels = std::make_shared<imaging::PixelBuffer>(side, side);
  for (std::size_t i = 0; i < static_cast<std::size_t>(size) * size * size; ++i) {
    std::uint8_t* p =
        pixels->row(static_cast<int>(i / static_cast<std::size_t>(side))) + 4 * (i % static_cast<std::size_t>(side));
    for (int c = 0; c < 3; ++c) {
      p[c] = static_cast<std::uint8_t>(
          std::lround(std::clamp(cube.rgb[3 * i + static_cast<std::size_t>(c)], 0.0f, 1.0f) * 255.0f));
    }
    p[3] = 255;
  }
  return imaging::UIImage::withPixels(pixels);
}

}  // namespace lut
