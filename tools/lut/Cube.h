#pragma once
// Cube: a 3D colour lookup table in memory: size^3 entries of (red, green, blue) floats, red
// varying fastest, over the input domain 0..1 on each axis.
#include <cstddef>
#include <vector>

namespace lut {

inline constexpr int kLookSize = 64;

struct Cube {
  int size = 0;
  std::vector<float> rgb;  // size^3 * 3

  static Cube ofSize(int size) {
    Cube cube;
    cube.size = size;
    cube.rgb.assign(static_cast<std::size_t>(size) * size * size * 3, 0.0f);
    return cube;
  }
  float* entry(int r, int g, int b) { return rgb.data() + 3 * ((static_cast<std::size_t>(b) * size + g) * size + r); }
  const float* entry(int r, int g, int b) const {
    return rgb.data() + 3 * ((static_cast<std::size_t>(b) * size + g) * size + r);
  }
};

// The cube's colour at input (r, g, b), each 0..1 (clamped), by trilinear interpolation.
void sampleCube(const Cube& cube, float r, float g, float b, float out[3]);

// `cube` resampled (trilinear) to `size` entries per side; a cube already of that size is
// returned as it is.
Cube resampleCube(const Cube& cube, int size);

}  // namespace lut
