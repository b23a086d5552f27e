/*
 * Samples a look's transforms at evenly spaced colours, stores the results in a cube and has that
 * laid out as an image.
 */
#include "LookLut.h"

#include "Cube.h"
#include "LutImage.h"

namespace assets {

imaging::Image renderLookLut(const std::vector<ColorTransform>& transforms, int tilesAcross) {
  lut::Cube cube = lut::Cube::ofSize(lut::kLookSize);
  // The last index maps to exactly 1.0, so white is sampled; being a double, it also avoids
  // integer division.
  const double top = lut::kLookSize - 1;
  for (int b = 0; b < lut::kLookSize; ++b) {
    for (int g = 0; g < lut::kLookSize; ++g) {
      for (int r = 0; r < lut::kLookSize; ++r) {
        const RGB out = applyTransforms(transforms, {r / top, g / top, b / top});
        float* entry = cube.entry(r, g, b);
        for (int c = 0; c < 3; ++c) entry[c] = static_cast<float>(out[static_cast<std::size_t>(c)]);
      }
    }
  }
  return lut::lutImageFromCube(cube, tilesAcross);
}

}  // namespace assets
