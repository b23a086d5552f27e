#pragma once
// One pixel of the kernel in 128-bit vectors (four 16-bit channel lanes per entry), shared by
// the SSE4.1 and AVX2 loops. Internal to the kernel files; x86 only.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "imaging/ColorCubeLocate.h"

namespace imaging::colorcube {

// Trilinear value of the entries around `e` (Q7 code values in 16-bit lanes 0..2).
// Each load holds an entry and its neighbour along red.
__attribute__((target("sse4.1"))) inline __m128i interpolate(const std::int16_t* e, std::size_t g1, std::size_t b1,
                                                             __m128i fr, __m128i fg, __m128i fb) {
  const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e));
  const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + g1));
  const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + b1));
  const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + b1 + g1));
  // Along red: [g0 b0, g1 b0] and [g0 b1, g1 b1].
  const __m128i lo01 = _mm_unpacklo_epi64(a0, a1), hi01 = _mm_unpackhi_epi64(a0, a1);
  const __m128i lo23 = _mm_unpacklo_epi64(a2, a3), hi23 = _mm_unpackhi_epi64(a2, a3);
  const __m128i r01 = _mm_add_epi16(lo01, _mm_mulhrs_epi16(_mm_sub_epi16(hi01, lo01), fr));
  const __m128i r23 = _mm_add_epi16(lo23, _mm_mulhrs_epi16(_mm_sub_epi16(hi23, lo23), fr));
  // Along green: [b0, b1]; then along blue.
  const __m128i g0 = _mm_unpacklo_epi64(r01, r23), g1v = _mm_unpackhi_epi64(r01, r23);
  const __m128i gg = _mm_add_epi16(g0, _mm_mulhrs_epi16(_mm_sub_epi16(g1v, g0), fg));
  const __m128i upper = _mm_unpackhi_epi64(gg, gg);
  return _mm_add_epi16(gg, _mm_mulhrs_epi16(_mm_sub_epi16(upper, gg), fb));
}

// Q7 lanes rounded to code values, packed with the pixel's own alpha.
__attribute__((target("sse4.1"))) inline std::uint32_t finish(__m128i v, std::uint32_t pixel) {
  v = _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(64)), 7);
  const std::uint32_t rgb = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
  return (rgb & 0x00FFFFFFu) | (pixel & 0xFF000000u);
}

// Any pixel, opaque or not.
__attribute__((target("sse4.1"))) inline void mapPixel(const ColorCubeKernel& kernel, const std::uint8_t* in,
                                                       std::uint8_t* out) {
  const std::size_t n = static_cast<std::size_t>(kernel.dimension());
  std::uint32_t pixel;
  std::memcpy(&pixel, in, 4);
  std::uint32_t result;
  if (in[3] == 255) {
    const std::int16_t* e = kernel.table() + 4 * static_cast<std::size_t>(opaqueBase(kernel, in));
    const __m128i fr = _mm_load_si128(reinterpret_cast<const __m128i*>(kernel.opaqueFraction(0, in[0])));
    const __m128i fg = _mm_load_si128(reinterpret_cast<const __m128i*>(kernel.opaqueFraction(1, in[1])));
    const __m128i fb = _mm_load_si128(reinterpret_cast<const __m128i*>(kernel.opaqueFraction(2, in[2])));
    result = finish(interpolate(e, 4 * n, 4 * n * n, fr, fg, fb), pixel);
  } else {
    const Location at = locateTranslucent(kernel, in);
    const __m128i fractions = _mm_cvtsi64_si128(static_cast<long long>(packFractions(at)));
    const __m128i fr = _mm_shuffle_epi8(fractions, _mm_set1_epi16(0x0100));
    const __m128i fg = _mm_shuffle_epi8(fractions, _mm_set1_epi16(0x0302));
    const __m128i fb = _mm_shuffle_epi8(fractions, _mm_set1_epi16(0x0504));
    const __m128i fa = _mm_shuffle_epi8(fractions, _mm_set1_epi16(0x0706));
    const std::int16_t* e = kernel.table() + 4 * static_cast<std::size_t>(at.base);
    result = finish(_mm_mulhrs_epi16(interpolate(e, 4 * n, 4 * n * n, fr, fg, fb), fa), pixel);
  }
  std::memcpy(out, &result, 4);
}

}  // namespace imaging::colorcube
