#include "LUTFilter/LutGeometry.h"

#include "imaging/ColorCubeKernel.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace lutfilter {

namespace {

// One tile row: 64 pixels (alpha, blue, green, red) to 64 entries (red, green, blue, alpha),
// each byte divided by 255 as a 32-bit float.
void fillTileRowPortable(const std::uint8_t* p, float* entry) {
  for (std::size_t x = 0; x < kTileSide; ++x, p += 4, entry += 4) {
    entry[0] = static_cast<float>(p[3]) / 255.0f;
    entry[1] = static_cast<float>(p[2]) / 255.0f;
    entry[2] = static_cast<float>(p[1]) / 255.0f;
    entry[3] = static_cast<float>(p[0]) / 255.0f;
  }
}

#if defined(__SSE2__)
// Four pixels at a time, bit for bit as the division does it, without the slow division: as
// 1/255 = 257/65536 + 1/(255 * 65536), byte * 257/65536 is exact in a float and the small
// second product adds in with one rounding, which lands on byte / 255.0f for every byte (a
// single multiplication by 1/255 misses about half of them).
void fillTileRowSSE2(const std::uint8_t* p, float* entry) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 high = _mm_set1_ps(257.0f / 65536.0f);
  const __m128 low = _mm_set1_ps(static_cast<float>(1.0 / (255.0 * 65536.0)));
  const auto store = [&](__m128i abgr, float* at) {
    const __m128 rgba = _mm_cvtepi32_ps(_mm_shuffle_epi32(abgr, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm_storeu_ps(at, _mm_add_ps(_mm_mul_ps(rgba, high), _mm_mul_ps(rgba, low)));
  };
  for (std::size_t x = 0; x < kTileSide; x += 4, p += 16, entry += 16) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i first = _mm_unpacklo_epi8(pixels, zero), second = _mm_unpackhi_epi8(pixels, zero);
    store(_mm_unpacklo_epi16(first, zero), entry);
    store(_mm_unpackhi_epi16(first, zero), entry + 4);
    store(_mm_unpacklo_epi16(second, zero), entry + 8);
    store(_mm_unpackhi_epi16(second, zero), entry + 12);
  }
}

// The same with 256-bit vectors, two pixels a step: the same operations on each value, so the
// same bits.
__attribute__((target("avx2"))) void fillTileRowAVX2(const std::uint8_t* p, float* entry) {
  const __m256 high = _mm256_set1_ps(257.0f / 65536.0f);
  const __m256 low = _mm256_set1_ps(static_cast<float>(1.0 / (255.0 * 65536.0)));
  for (std::size_t x = 0; x < kTileSide; x += 2, p += 8, entry += 8) {
    const __m256i abgr = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const __m256 rgba = _mm256_cvtepi32_ps(_mm256_shuffle_epi32(abgr, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm256_storeu_ps(entry, _mm256_add_ps(_mm256_mul_ps(rgba, high), _mm256_mul_ps(rgba, low)));
  }
}
#endif

using FillRow = void (*)(const std::uint8_t*, float*);

FillRow fillRowFor(imaging::ColorCubePath path) {
  if (!imaging::ColorCubeKernel::supported(path)) return fillTileRowPortable;
#if defined(__SSE2__)
  switch (path) {
    case imaging::ColorCubePath::avx2:
      return fillTileRowAVX2;
    case imaging::ColorCubePath::sse41:
      return fillTileRowSSE2;
    case imaging::ColorCubePath::portable:
      break;
  }
#endif
  return fillTileRowPortable;
}

}  // namespace

void fillCube(const LutGeometry& geometry, const std::uint8_t* bytes, float* cube) {
  fillCube(geometry, bytes, cube, imaging::ColorCubeKernel::bestPath());
}

void fillCube(const LutGeometry& geometry, const std::uint8_t* bytes, float* cube, imaging::ColorCubePath path) {
  const FillRow fillRow = fillRowFor(path);
  const std::size_t across = geometry.tilesAcross();
  const std::size_t rowBytes = geometry.width * 4;
  // The cube is written once, front to back: row y of tile t is the 64 pixels of LUT row
  // (t / across) * 64 + y that start at column (t % across) * 64.
  float* entry = cube;
  for (std::size_t t = 0; t < 64; ++t) {
    const std::uint8_t* tile = bytes + (t / across) * kTileSide * rowBytes + (t % across) * kTileSide * 4;
    for (std::size_t y = 0; y < kTileSide; ++y, entry += 4 * kTileSide) fillRow(tile + y * rowBytes, entry);
  }
}

}  // namespace lutfilter
