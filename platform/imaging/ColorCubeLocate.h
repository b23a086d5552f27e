#pragma once
// Shared by the kernel loops: where a pixel falls in the cube. Internal to the kernel files.
#include <algorithm>
#include <cstdint>

#include "imaging/ColorCubeKernel.h"

namespace imaging::colorcube {

// A pixel's place in the cube: the index of its lower corner entry and its Q15 fractions
// along red, green and blue, plus the Q15 factor that premultiplies the result again.
struct Location {
  std::uint32_t base;
  std::uint16_t red, green, blue, premultiply;
};

inline Location locate(const ColorCubeKernel& kernel, const std::uint8_t* pixel) {
  const unsigned r = pixel[0], g = pixel[1], b = pixel[2], a = pixel[3];
  if (a == 255) {
    const ColorCubeKernel::Channel& cr = kernel.opaqueRed()[r];
    const ColorCubeKernel::Channel& cg = kernel.opaqueGreen()[g];
    const ColorCubeKernel::Channel& cb = kernel.opaqueBlue()[b];
    return {cr.offset + cg.offset + cb.offset, cr.fraction, cg.fraction, cb.fraction, kernel.premultiply()[255]};
  }
  // Un-premultiplied position c * (n - 1) / a in Q15, clamped to the cube (a colour above its
  // alpha is out of range and taken as full).
  const std::uint64_t reciprocal = kernel.reciprocal()[a];
  const std::uint32_t top = kernel.maxPosition();
  const auto position = [&](unsigned c) {
    return std::min(static_cast<std::uint32_t>((c * reciprocal) >> 16), top);
  };
  const std::uint32_t pr = position(r), pg = position(g), pb = position(b);
  const std::uint32_t n = static_cast<std::uint32_t>(kernel.dimension());
  return {(pr >> 15) + (pg >> 15) * n + (pb >> 15) * n * n, static_cast<std::uint16_t>(pr & 0x7FFF),
          static_cast<std::uint16_t>(pg & 0x7FFF), static_cast<std::uint16_t>(pb & 0x7FFF), kernel.premultiply()[a]};
}

// The four Q15 fields in one word, red in the low 16 bits, for the vector loops to spread.
inline std::uint64_t packFractions(const Location& at) {
  return std::uint64_t{at.red} | std::uint64_t{at.green} << 16 | std::uint64_t{at.blue} << 32 |
         std::uint64_t{at.premultiply} << 48;
}

}  // namespace imaging::colorcube
