/*
 * Maps between the pixels of a LUT image and the entries of a cube: the place within a 64 x 64
 * tile gives red and green, the tile's number gives blue. The two functions that read an image
 * test nothing themselves, so lutTilesAcross must have accepted it first.
 */
#include "LutImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lut {

using foundation::Error;

namespace {
constexpr int kTile = 64;

// Clamping first keeps the result within a byte. Halves round up: 0.5 gives 127.5, stored as 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

foundation::Result<int> lutTilesAcross(const imaging::Image& image) {
  if (!image || image->isEmpty()) return Error{"the image has no pixels"};
  return lutTilesAcross(image->pixelWidth(), image->pixelHeight());
}

foundation::Result<int> lutTilesAcross(int w, int h) {
  const std::string size = std::to_string(w) + " x " + std::to_string(h);
  if (w % kTile != 0 || h % kTile != 0) {
    return Error{size + " is not made of 64 x 64 tiles: both sides must be multiples of 64"};
  }
  // 512 x 512 is 8 * 8 tiles and gives 8; 4096 x 64 is 64 * 1 and gives 64. Sides of zero pass the
  // test above and are refused here as 0 tiles.
  if ((w / kTile) * (h / kTile) != 64) {
    return Error{size + " holds " + std::to_string((w / kTile) * (h / kTile)) +
                 " tiles of 64 x 64; a LUT image holds exactly 64"};
  }
  return w / kTile;
}

Cube cubeFromLutImage(const imaging::Image& image) {
  const int across = image->pixelWidth() / kTile;
  Cube cube = Cube::ofSize(kLookSize);
  const imaging::PixelBuffer& pixels = *image->pixels();
  for (int py = 0; py < pixels.height; ++py) {
    const std::uint8_t* row = pixels.row(py);
    for (int px = 0; px < pixels.width; ++px) {
      // In a 512 x 512 image the pixel (70, 130) lies in tile 2 * 8 + 1 = 17 at (6, 2), so it
      // fills the entry for red 6, green 2, blue 17.
      const int t = (py / kTile) * across + px / kTile;
      float* e = cube.entry(px % kTile, py % kTile, t);
      for (int c = 0; c < 3; ++c) e[c] = static_cast<float>(row[4 * px + c]) / 255.0f;
    }
  }
  return cube;
}

float* filterCubeFromLutImage(const imaging::Image& image) {
  const int across = image->pixelWidth() / kTile;
  // malloc leaves the floats unset. The 262,144 pixels of a valid image each fill a different
  // entry, so none stays that way.
  auto* floats = static_cast<float*>(std::malloc(std::size_t{kLookSize} * kLookSize * kLookSize * 4 * sizeof(float)));
  if (!floats) return nullptr;
  const imaging::PixelBuffer& pixels = *image->pixels();
  for (int py = 0; py < pixels.height; ++py) {
    const std::uint8_t* row = pixels.row(py);
    for (int px = 0; px < pixels.width; ++px) {
      const int t = (py / kTile) * across + px / kTile;
      float* e = floats + 4 * ((static_cast<std::size_t>(t) * kLookSize + py % kTile) * kLookSize + px % kTile);
      for (int c = 0; c < 3; ++c) e[c] = static_cast<float>(row[4 * px + c]) / 255.0f;
      e[3] = 1.0f;
    }
  }
  return floats;
}

imaging::Image lutImageFromCube(const Cube& source, int tilesAcross) {
  const Cube cube = resampleCube(source, kLookSize);
  // tilesAcross must divide 64: 16 gives 4 rows, but 5 would give 12 rows and so 60 tiles.
  const int down = 64 / tilesAcross;
  auto pixels = std::make_shared<imaging::PixelBuffer>(kTile * tilesAcross, kTile * down);
  for (int py = 0; py < pixels->height; ++py) {
    std::uint8_t* row = pixels->row(py);
    for (int px = 0; px < pixels->width; ++px) {
      const int t = (py / kTile) * tilesAcross + px / kTile;
      const float* e = cube.entry(px % kTile, py % kTile, t);
      for (int c = 0; c < 3; ++c) row[4 * px + c] = toByte(e[c]);
      row[4 * px + 3] = 255;
    }
  }
  return imaging::UIImage::withPixels(pixels);
}

}  // namespace lut
