#include "LUTFilter/LutGeometry.h"

#include <array>

namespace lutfilter {

namespace {

// byte / 255 as a 32-bit float, for every byte.
const std::array<float, 256>& unitValues() {
  static const std::array<float, 256> values = [] {
    std::array<float, 256> v{};
    for (int i = 0; i < 256; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
    return v;
  }();
  return values;
}

}  // namespace

void fillCube(const LutGeometry& geometry, const std::uint8_t* bytes, float* cube) {
  const std::array<float, 256>& unit = unitValues();
  const std::size_t across = geometry.tilesAcross();
  const std::size_t down = 64 / across;
  // Pixels are read in memory order; each run of 64 lands in one row of one tile.
  const std::uint8_t* p = bytes;
  for (std::size_t tileRow = 0; tileRow < down; ++tileRow) {
    for (std::size_t y = 0; y < kTileSide; ++y) {
      for (std::size_t tileColumn = 0; tileColumn < across; ++tileColumn) {
        const std::size_t t = tileRow * across + tileColumn;
        float* entry = cube + 4 * (t * 4096 + y * 64);
        for (std::size_t x = 0; x < kTileSide; ++x, p += 4, entry += 4) {
          entry[0] = unit[p[3]];
          entry[1] = unit[p[2]];
          entry[2] = unit[p[1]];
          entry[3] = unit[p[0]];
        }
      }
    }
  }
}

}  // namespace lutfilter
