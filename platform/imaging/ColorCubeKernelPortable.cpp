// The kernel in plain C++: the same fixed-point steps as the vector loops, lane by lane.
#include <cstring>

#include "imaging/ColorCubeKernel.h"
#include "imaging/ColorCubeLocate.h"

namespace imaging {

namespace {

// Rounded Q15 product, as the vector multiply-high-round instruction computes it.
inline int mulhrs(int x, int y) { return (x * y + 16384) >> 15; }
inline int lerp(int a, int b, int f) { return a + mulhrs(b - a, f); }

}  // namespace

void colorCubeApplyPortable(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count) {
  const std::int16_t* table = kernel.table();
  const std::size_t n = static_cast<std::size_t>(kernel.dimension());
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* pixel = in + 4 * i;
    const std::uint8_t alpha = pixel[3];
    colorcube::Location at;
    if (alpha == 255) {
      // The fraction tables repeat a value across vector lanes, and the first one is enough here.
      // The 0 for premultiply is never used, because that step is skipped at alpha 255.
      at = {colorcube::opaqueBase(kernel, pixel), static_cast<std::uint16_t>(kernel.opaqueFraction(0, pixel[0])[0]),
            static_cast<std::uint16_t>(kernel.opaqueFraction(1, pixel[1])[0]),
            static_cast<std::uint16_t>(kernel.opaqueFraction(2, pixel[2])[0]), 0};
    } else {
      at = colorcube::locateTranslucent(kernel, pixel);
    }
    // An entry is four int16 values, so index 4 + c below is the same channel one step along red.
    const std::int16_t* e000 = table + 4 * at.base;
    const std::int16_t* e010 = e000 + 4 * n;
    const std::int16_t* e001 = e000 + 4 * n * n;
    const std::int16_t* e011 = e001 + 4 * n;
    std::uint8_t result[4];
    for (int c = 0; c < 3; ++c) {
      // Each lerp rounds, so red, then green, then blue has to stay the order of the vector loops;
      // another order can change the resulting byte.
      const int c00 = lerp(e000[c], e000[4 + c], at.red);
      const int c10 = lerp(e010[c], e010[4 + c], at.red);
      const int c01 = lerp(e001[c], e001[4 + c], at.red);
      const int c11 = lerp(e011[c], e011[4 + c], at.red);
      const int d0 = lerp(c00, c10, at.green);
      const int d1 = lerp(c01, c11, at.green);
      int v = lerp(d0, d1, at.blue);
      // Premultiplies while still in Q7, before the rounding to a byte: 12800 times 16384 in Q15
      // is 6400, which becomes 50.
      if (alpha != 255) v = mulhrs(v, at.premultiply);
      result[c] = static_cast<std::uint8_t>((v + 64) >> 7);
    }
    result[3] = alpha;
    std::memcpy(out + 4 * i, result, 4);
  }
}

}  // namespace imaging
