/*
 * Reads colours from a 3D table by trilinear interpolation, and builds tables of another size by
 * sampling the old one at each new grid point. Both need at least 2 entries per side to
 * interpolate between.
 */
#include "Cube.h"

#include <algorithm>
#include <cmath>

namespace lut {

void sampleCube(const Cube& cube, float r, float g, float b, float out[3]) {
  const int top = cube.size - 1;
  int lower[3];
  float fraction[3];
  const float in[3] = {r, g, b};
  for (int axis = 0; axis < 3; ++axis) {
    const float position = std::clamp(in[axis], 0.0f, 1.0f) * static_cast<float>(top);
    // Capped at `top - 1` so that the upper neighbour exists: with size 64, an input of 1 gives
    // position 63, lower 62 and fraction 1.
    lower[axis] = std::min(static_cast<int>(position), top - 1);
    fraction[axis] = position - static_cast<float>(lower[axis]);
  }
  for (int c = 0; c < 3; ++c) out[c] = 0.0f;
  // Each bit of `corner` picks the lower or upper neighbour on one axis; the eight weights add up
  // to 1.
  for (int corner = 0; corner < 8; ++corner) {
    const int dr = corner & 1, dg = (corner >> 1) & 1, db = (corner >> 2) & 1;
    const float weight = (dr ? fraction[0] : 1 - fraction[0]) * (dg ? fraction[1] : 1 - fraction[1]) *
                         (db ? fraction[2] : 1 - fraction[2]);
    const float* e = cube.entry(lower[0] + dr, lower[1] + dg, lower[2] + db);
    for (int c = 0; c < 3; ++c) out[c] += weight * e[c];
  }
}

Cube resampleCube(const Cube& cube, int size) {
  if (cube.size == size) return cube;
  Cube out = Cube::ofSize(size);
  const float step = 1.0f / static_cast<float>(size - 1);
  for (int b = 0; b < size; ++b) {
    for (int g = 0; g < size; ++g) {
      for (int r = 0; r < size; ++r) sampleCube(cube, r * step, g * step, b * step, out.entry(r, g, b));
    }
  }
  return out;
}

}  // namespace lut
