// The kernel with 128-bit vectors: one pixel per step, its four channels in 16-bit lanes.
#include "imaging/ColorCubeKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstring>

#include "imaging/ColorCubeLocate.h"

namespace imaging {

__attribute__((target("sse4.1"))) void colorCubeApplySSE41(const ColorCubeKernel& kernel, const std::uint8_t* in,
                                                            std::uint8_t* out, std::size_t count) {
  const std::int16_t* table = kernel.table();
  const std::size_t n = static_cast<std::size_t>(kernel.dimension());
  const std::size_t g1 = 4 * n, b1 = 4 * n * n;
  // Byte shuffles that spread one 16-bit field of the packed fractions over all lanes.
  const __m128i spreadRed = _mm_set1_epi16(0x0100);
  const __m128i spreadGreen = _mm_set1_epi16(0x0302);
  const __m128i spreadBlue = _mm_set1_epi16(0x0504);
  const __m128i spreadPremultiply = _mm_set1_epi16(0x0706);
  const __m128i half = _mm_set1_epi16(64);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t pixel;
    std::memcpy(&pixel, in + 4 * i, 4);
    const colorcube::Location at = colorcube::locate(kernel, in + 4 * i);
    const __m128i fractions = _mm_cvtsi64_si128(static_cast<long long>(colorcube::packFractions(at)));
    const __m128i fr = _mm_shuffle_epi8(fractions, spreadRed);
    const __m128i fg = _mm_shuffle_epi8(fractions, spreadGreen);
    const __m128i fb = _mm_shuffle_epi8(fractions, spreadBlue);
    const __m128i fa = _mm_shuffle_epi8(fractions, spreadPremultiply);

    // Each load holds an entry and its neighbour along red.
    const std::int16_t* e = table + 4 * static_cast<std::size_t>(at.base);
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + g1));
    const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + b1));
    const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + b1 + g1));

    // Along red: [g0 b0, g1 b0] and [g0 b1, g1 b1].
    const __m128i lo01 = _mm_unpacklo_epi64(a0, a1), hi01 = _mm_unpackhi_epi64(a0, a1);
    const __m128i lo23 = _mm_unpacklo_epi64(a2, a3), hi23 = _mm_unpackhi_epi64(a2, a3);
    const __m128i r01 = _mm_add_epi16(lo01, _mm_mulhrs_epi16(_mm_sub_epi16(hi01, lo01), fr));
    const __m128i r23 = _mm_add_epi16(lo23, _mm_mulhrs_epi16(_mm_sub_epi16(hi23, lo23), fr));
    // Along green: [b0, b1].
    const __m128i g0 = _mm_unpacklo_epi64(r01, r23), g1v = _mm_unpackhi_epi64(r01, r23);
    const __m128i gg = _mm_add_epi16(g0, _mm_mulhrs_epi16(_mm_sub_epi16(g1v, g0), fg));
    // Along blue, then premultiply and round Q7 to code values.
    const __m128i upper = _mm_unpackhi_epi64(gg, gg);
    __m128i v = _mm_add_epi16(gg, _mm_mulhrs_epi16(_mm_sub_epi16(upper, gg), fb));
    v = _mm_srli_epi16(_mm_add_epi16(_mm_mulhrs_epi16(v, fa), half), 7);
    const std::uint32_t rgb = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    const std::uint32_t result = (rgb & 0x00FFFFFFu) | (pixel & 0xFF000000u);
    std::memcpy(out + 4 * i, &result, 4);
  }
}

}  // namespace imaging

#else

namespace imaging {
void colorCubeApplySSE41(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  colorCubeApplyPortable(kernel, in, out, count);
}
}  // namespace imaging

#endif
