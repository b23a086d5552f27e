// The kernel with 256-bit vectors: two pixels per step, one in each 128-bit half, so every
// step of the 128-bit loop runs for both at once.
#include "imaging/ColorCubeKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstring>

#include "imaging/ColorCubeLocate.h"

namespace imaging {

namespace {

__attribute__((target("avx2"))) inline __m256i loadPair(const std::int16_t* first, const std::int16_t* second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

__attribute__((target("avx2"))) inline __m256i lerp(__m256i a, __m256i b, __m256i f) {
  return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), f));
}

}  // namespace

__attribute__((target("avx2"))) void colorCubeApplyAVX2(const ColorCubeKernel& kernel, const std::uint8_t* in,
                                                        std::uint8_t* out, std::size_t count) {
  const std::int16_t* table = kernel.table();
  const std::size_t n = static_cast<std::size_t>(kernel.dimension());
  const std::size_t g1 = 4 * n, b1 = 4 * n * n;
  const __m256i spreadRed = _mm256_set1_epi16(0x0100);
  const __m256i spreadGreen = _mm256_set1_epi16(0x0302);
  const __m256i spreadBlue = _mm256_set1_epi16(0x0504);
  const __m256i spreadPremultiply = _mm256_set1_epi16(0x0706);
  const __m256i half = _mm256_set1_epi16(64);
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::uint32_t pixels[2];
    std::memcpy(pixels, in + 4 * i, 8);
    const colorcube::Location p = colorcube::locate(kernel, in + 4 * i);
    const colorcube::Location q = colorcube::locate(kernel, in + 4 * i + 4);
    const __m256i fractions = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(colorcube::packFractions(p)))),
        _mm_cvtsi64_si128(static_cast<long long>(colorcube::packFractions(q))), 1);
    const __m256i fr = _mm256_shuffle_epi8(fractions, spreadRed);
    const __m256i fg = _mm256_shuffle_epi8(fractions, spreadGreen);
    const __m256i fb = _mm256_shuffle_epi8(fractions, spreadBlue);
    const __m256i fa = _mm256_shuffle_epi8(fractions, spreadPremultiply);

    const std::int16_t* e = table + 4 * static_cast<std::size_t>(p.base);
    const std::int16_t* f = table + 4 * static_cast<std::size_t>(q.base);
    const __m256i a0 = loadPair(e, f);
    const __m256i a1 = loadPair(e + g1, f + g1);
    const __m256i a2 = loadPair(e + b1, f + b1);
    const __m256i a3 = loadPair(e + b1 + g1, f + b1 + g1);

    const __m256i lo01 = _mm256_unpacklo_epi64(a0, a1), hi01 = _mm256_unpackhi_epi64(a0, a1);
    const __m256i lo23 = _mm256_unpacklo_epi64(a2, a3), hi23 = _mm256_unpackhi_epi64(a2, a3);
    const __m256i r01 = lerp(lo01, hi01, fr);
    const __m256i r23 = lerp(lo23, hi23, fr);
    const __m256i g0 = _mm256_unpacklo_epi64(r01, r23), g1v = _mm256_unpackhi_epi64(r01, r23);
    const __m256i gg = lerp(g0, g1v, fg);
    __m256i v = lerp(gg, _mm256_unpackhi_epi64(gg, gg), fb);
    v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(v, fa), half), 7);
    const __m256i bytes = _mm256_packus_epi16(v, v);
    const std::uint32_t results[2] = {
        (static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 0)) & 0x00FFFFFFu) | (pixels[0] & 0xFF000000u),
        (static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4)) & 0x00FFFFFFu) | (pixels[1] & 0xFF000000u)};
    std::memcpy(out + 4 * i, results, 8);
  }
  if (i < count) colorCubeApplySSE41(kernel, in + 4 * i, out + 4 * i, count - i);
}

}  // namespace imaging

#else

namespace imaging {
void colorCubeApplyAVX2(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  colorCubeApplyPortable(kernel, in, out, count);
}
}  // namespace imaging

#endif
