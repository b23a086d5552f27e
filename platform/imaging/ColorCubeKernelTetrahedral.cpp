// Tetrahedral interpolation over the kernel's fixed-point table, in plain C++.
#include <cstring>

#include "imaging/ColorCubeKernel.h"
#include "imaging/ColorCubeLocate.h"

namespace imaging {

void ColorCubeKernel::applyTetrahedral(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
  const std::int64_t n = dimension_;
  // Entry offsets (in entries) of the cell's corners along red, green and blue.
  const std::int64_t r = 1, g = n, b = n * n;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* pixel = in + 4 * i;
    const std::uint8_t alpha = pixel[3];
    colorcube::Location at;
    if (alpha == 255) {
      at = {colorcube::opaqueBase(*this, pixel), static_cast<std::uint16_t>(opaqueFraction(0, pixel[0])[0]),
            static_cast<std::uint16_t>(opaqueFraction(1, pixel[1])[0]),
            static_cast<std::uint16_t>(opaqueFraction(2, pixel[2])[0]), 0};
    } else {
      at = colorcube::locateTranslucent(*this, pixel);
    }
    const std::int64_t fr = at.red, fg = at.green, fb = at.blue;
    // The tetrahedron: the corners reached by stepping along the axes in falling order of
    // their fractions; weights are the differences of the sorted fractions (Q15).
    std::int64_t second, third, w0, w1, w2, w3;
    if (fr > fg) {
      if (fg > fb) {
        second = r, third = r + g, w0 = 32768 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
      } else if (fr > fb) {
        second = r, third = r + b, w0 = 32768 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
      } else {
        second = b, third = r + b, w0 = 32768 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
      }
    } else {
      if (fb > fg) {
        second = b, third = g + b, w0 = 32768 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
      } else if (fb > fr) {
        second = g, third = g + b, w0 = 32768 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
      } else {
        second = g, third = r + g, w0 = 32768 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
      }
    }
    const std::int16_t* e0 = table_ + 4 * static_cast<std::int64_t>(at.base);
    const std::int16_t* e1 = e0 + 4 * second;
    const std::int16_t* e2 = e0 + 4 * third;
    const std::int16_t* e3 = e0 + 4 * (r + g + b);
    std::uint8_t result[4];
    for (int c = 0; c < 3; ++c) {
      // Q7 entries times Q15 weights: Q22.
      std::int64_t v = w0 * e0[c] + w1 * e1[c] + w2 * e2[c] + w3 * e3[c];
      if (alpha != 255) v = (v * at.premultiply + 16384) >> 15;
      result[c] = static_cast<std::uint8_t>((v + (std::int64_t{1} << 21)) >> 22);
    }
    result[3] = alpha;
    std::memcpy(out + 4 * i, result, 4);
  }
}

}  // namespace imaging
