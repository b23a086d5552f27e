// The kernel with 256-bit vectors: two opaque pixels per step, one in each 128-bit half, so
// every step of the 128-bit form runs for both at once. Pairs holding a pixel that is not
// opaque take the 128-bit form.
#include "imaging/ColorCubeKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include "imaging/ColorCubeSSE.h"

namespace imaging {

namespace {

// The first address fills the low half and the second the high half; neither needs alignment.
__attribute__((target("avx2"))) inline __m256i loadPair(const void* first, const void* second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(first))),
                                 _mm_loadu_si128(static_cast<const __m128i*>(second)), 1);
}

// Lane by lane a + (b - a) * f with f in Q15, rounded: a = 0, b = 12800, f = 16384 gives 6400. The
// difference must fit in 16 signed bits, which holds for Q7 values from 0 to 32640.
__attribute__((target("avx2"))) inline __m256i lerp(__m256i a, __m256i b, __m256i f) {
  return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), f));
}

}  // namespace

__attribute__((target("avx2"))) void colorCubeApplyAVX2(const ColorCubeKernel& kernel, const std::uint8_t* in,
                                                        std::uint8_t* out, std::size_t count) {
  const std::int16_t* table = kernel.table();
  const std::size_t n = static_cast<std::size_t>(kernel.dimension());
  // Steps to the next entry along green and blue, counted in int16 values at four per entry: n =
  // 33 gives 132 and 4356.
  const std::size_t g1 = 4 * n, b1 = 4 * n * n;
  const __m256i half = _mm256_set1_epi16(64);
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const std::uint8_t* p = in + 4 * i;
    const std::uint8_t* q = p + 4;
    // The AND is 255 only when both alphas are; 255 and 254 give 254, and the pair is then mapped
    // one pixel at a time.
    if ((p[3] & q[3]) != 255) {
      colorcube::mapPixel(kernel, p, out + 4 * i);
      colorcube::mapPixel(kernel, q, out + 4 * i + 4);
      continue;
    }
    std::uint32_t pixels[2];
    std::memcpy(pixels, p, 8);
    const __m256i fr = loadPair(kernel.opaqueFraction(0, p[0]), kernel.opaqueFraction(0, q[0]));
    const __m256i fg = loadPair(kernel.opaqueFraction(1, p[1]), kernel.opaqueFraction(1, q[1]));
    const __m256i fb = loadPair(kernel.opaqueFraction(2, p[2]), kernel.opaqueFraction(2, q[2]));
    const std::int16_t* e = table + 4 * static_cast<std::size_t>(colorcube::opaqueBase(kernel, p));
    const std::int16_t* f = table + 4 * static_cast<std::size_t>(colorcube::opaqueBase(kernel, q));
    const __m256i a0 = loadPair(e, f);
    const __m256i a1 = loadPair(e + g1, f + g1);
    const __m256i a2 = loadPair(e + b1, f + b1);
    const __m256i a3 = loadPair(e + b1 + g1, f + b1 + g1);

    // Unpacking works inside each 128-bit half, so the two pixels never mix: the low quadwords
    // gather the entries at the lower red corner, the high ones their red neighbours.
    const __m256i r01 = lerp(_mm256_unpacklo_epi64(a0, a1), _mm256_unpackhi_epi64(a0, a1), fr);
    const __m256i r23 = lerp(_mm256_unpacklo_epi64(a2, a3), _mm256_unpackhi_epi64(a2, a3), fr);
    const __m256i gg = lerp(_mm256_unpacklo_epi64(r01, r23), _mm256_unpackhi_epi64(r01, r23), fg);
    // From here on only the low four lanes of each half hold a finished value.
    __m256i v = lerp(gg, _mm256_unpackhi_epi64(gg, gg), fb);
    v = _mm256_srli_epi16(_mm256_add_epi16(v, half), 7);
    const __m256i bytes = _mm256_packus_epi16(v, v);
    // Packing also stays inside each half, so the second pixel comes out at dword 4, not 1. The
    // masks replace the fourth lane with the source alpha.
    const std::uint32_t results[2] = {
        (static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 0)) & 0x00FFFFFFu) | (pixels[0] & 0xFF000000u),
        (static_cast<std::uint32_t>(_mm256_extract_epi32(bytes, 4)) & 0x00FFFFFFu) | (pixels[1] & 0xFF000000u)};
    std::memcpy(out + 4 * i, results, 8);
  }
  // Takes the last pixel when count is odd.
  for (; i < count; ++i) colorcube::mapPixel(kernel, in + 4 * i, out + 4 * i);
}

}  // namespace imaging

#else

namespace imaging {
void colorCubeApplyAVX2(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  colorCubeApplyPortable(kernel, in, out, count);
}
}  // namespace imaging

#endif
