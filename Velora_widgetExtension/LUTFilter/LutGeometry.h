#pragma once
// The shape of a LUT image and its colour cube: 64 tiles of 64 x 64 pixels, numbered row by row
// from the top left; inside tile t the pixel at (x, y) is the output for red x, green y, blue t.
#include <cstddef>
#include <cstdint>

#include "imaging/ColorCubeKernel.h"

namespace lutfilter {

inline constexpr int kCubeDimension = 64;
inline constexpr std::size_t kTileSide = 64;
inline constexpr std::size_t kCubeEntries = 64 * 64 * 64;
// Four 32-bit floats (red, green, blue, alpha) per entry.
inline constexpr std::size_t kCubeBytes = kCubeEntries * 4 * sizeof(float);

struct LutGeometry {
  std::size_t width = 0;
  std::size_t height = 0;

  // Both sides multiples of 64 and exactly 64 tiles.
  bool valid() const {
    return width % kTileSide == 0 && height % kTileSide == 0 && (width / kTileSide) * (height / kTileSide) == 64;
  }
  std::size_t tilesAcross() const { return width / kTileSide; }
};

// Fills the cube (kCubeEntries x 4 floats, red fastest) from LUT pixel bytes laid out as
// alpha, blue, green, red, first row on top: each entry is (red, green, blue, alpha) / 255.
// REQUIRES: geometry.valid(); `bytes` holds width * height * 4 bytes.
void fillCube(const LutGeometry& geometry, const std::uint8_t* bytes, float* cube);
// The same on a chosen instruction-set form (every form gives the same floats); a form the
// processor lacks falls back to portable.
void fillCube(const LutGeometry& geometry, const std::uint8_t* bytes, float* cube, imaging::ColorCubePath path);

}  // namespace lutfilter
