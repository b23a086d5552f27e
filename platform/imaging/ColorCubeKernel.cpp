#include "imaging/ColorCubeKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace imaging {

namespace {

// Code value 255 in the table's Q7 fixed point.
constexpr float kTableOne = 255.0f * 128.0f;

std::size_t tableEntries(int n) {
  const std::size_t s = static_cast<std::size_t>(n);
  // The upper corners of the last entry reach n^3 + n^2 + n.
  return s * s * s + s * s + s + 2;
}

// The table entry of one cube value: round(v * 255 * 128) with v clamped to 0..1, NaN as 0.
// The reference for the vector loop below.
std::int16_t tableEntry(float v) {
  const float clamped = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
  return static_cast<std::int16_t>(std::lrint(clamped * kTableOne));
}

#if defined(__x86_64__) || defined(__i386__)
// fillTable's vector loop sixteen at a time, with the same operations on each value (packing
// works in 128-bit halves, so the halves are put back in order before the store). Returns how
// many floats it filled.
__attribute__((target("avx2"))) std::size_t fillTableAVX2(const float* cube, std::size_t floats, std::int16_t* table) {
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 scale = _mm256_set1_ps(kTableOne);
  std::size_t i = 0;
  for (; i + 16 <= floats; i += 16) {
    const __m256 a = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(cube + i), zero), one), scale);
    const __m256 b = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(cube + i + 8), zero), one), scale);
    const __m256i packed = _mm256_packs_epi32(_mm256_cvtps_epi32(a), _mm256_cvtps_epi32(b));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(table + i),
                        _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  return i;
}
#endif

// tableEntry of each float: sixteen at a time on the AVX2 path, eight at a time with SSE2 on the
// others but portable (the maximum with zero taken first turns NaN into zero, as the scalar
// form does), the rest one by one.
void fillTable(const float* cube, std::size_t floats, std::int16_t* table, ColorCubePath path) {
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (path == ColorCubePath::avx2) i = fillTableAVX2(cube, floats, table);
#endif
#if defined(__SSE2__)
  if (path != ColorCubePath::portable) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(kTableOne);
    for (; i + 8 <= floats; i += 8) {
      const __m128 a = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(cube + i), zero), one), scale);
      const __m128 b = _mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(cube + i + 4), zero), one), scale);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(table + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
  }
#endif
  for (; i < floats; ++i) table[i] = tableEntry(cube[i]);
}

}  // namespace

ColorCubeKernel::ColorCubeKernel(int dimension)
    : dimension_(dimension), maxPosition_(static_cast<std::uint32_t>(dimension - 1) << 15) {
  const std::uint32_t n = static_cast<std::uint32_t>(dimension);
  const std::uint64_t top = static_cast<std::uint64_t>(dimension - 1) << 31;
  reciprocal_[0] = 0;
  // For dimension 2 and a = 255 this gives 8421505, and 255 * 8421505 >> 16 is 32768, exactly
  // entry 1. Rounded down, it would give 32767, just short of the entry.
  for (unsigned a = 1; a < 256; ++a) reciprocal_[a] = (top + a - 1) / a;  // rounded up: exact on grid points
  for (unsigned a = 0; a < 256; ++a) {
    // a = 255 works out to 32768, so it is capped at the largest value a signed 16-bit lane holds.
    premultiply_[a] = static_cast<std::uint16_t>(std::min(32767u, (a * 32768u + 127u) / 255u));
  }
  const std::uint32_t strides[3] = {1, n, n * n};
  for (unsigned c = 0; c < 256; ++c) {
    const std::uint32_t position = std::min(static_cast<std::uint32_t>((c * reciprocal_[255]) >> 16), maxPosition_);
    for (int axis = 0; axis < 3; ++axis) {
      // The high bits select the entry, the low 15 the fraction. For dimension 3, c = 128 has
      // position 32896: entry 1, fraction 128 of 32768; on the green axis the offset is 1 * 3.
      opaqueOffset_[axis][c] = (position >> 15) * strides[axis];
      for (std::int16_t& lane : opaqueFraction_[axis][c]) lane = static_cast<std::int16_t>(position & 0x7FFF);
    }
  }
}

ColorCubeKernel::~ColorCubeKernel() { std::free(table_); }

std::shared_ptr<const ColorCubeKernel> ColorCubeKernel::make(const float* cube, int dimension) {
  return make(cube, dimension, bestPath());
}

std::shared_ptr<const ColorCubeKernel> ColorCubeKernel::make(const float* cube, int dimension, ColorCubePath path) {
  if (!supported(path)) path = ColorCubePath::portable;
  if (!cube || dimension < kMinDimension || dimension > kMaxDimension) return nullptr;
  auto kernel = std::make_shared<ColorCubeKernel>(dimension);
  const std::size_t entries = tableEntries(dimension);
  const std::size_t bytes = (entries * 4 * sizeof(std::int16_t) + 63) / 64 * 64;
  kernel->table_ = static_cast<std::int16_t*>(std::aligned_alloc(64, bytes));
  if (!kernel->table_) return nullptr;
  const std::size_t cubeFloats = static_cast<std::size_t>(dimension) * dimension * dimension * 4;
  fillTable(cube, cubeFloats, kernel->table_, path);
  std::memset(kernel->table_ + cubeFloats, 0, bytes - cubeFloats * sizeof(std::int16_t));
  return kernel;
}

bool ColorCubeKernel::supported(ColorCubePath path) {
  switch (path) {
    case ColorCubePath::portable:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case ColorCubePath::sse41:
      return __builtin_cpu_supports("sse4.1");
    case ColorCubePath::avx2:
      return __builtin_cpu_supports("avx2");
#else
    default:
      return false;
#endif
  }
  return false;
}

ColorCubePath ColorCubeKernel::bestPath() {
  static const ColorCubePath best = supported(ColorCubePath::avx2)    ? ColorCubePath::avx2
                                    : supported(ColorCubePath::sse41) ? ColorCubePath::sse41
                                                                      : ColorCubePath::portable;
  return best;
}

void ColorCubeKernel::apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
  apply(in, out, count, bestPath());
}

void ColorCubeKernel::apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count, ColorCubePath path) const {
  // Running instructions the processor lacks would fault, so the chosen form is checked on each
  // call.
  if (!supported(path)) path = ColorCubePath::portable;
  switch (path) {
    case ColorCubePath::avx2:
      colorCubeApplyAVX2(*this, in, out, count);
      return;
    case ColorCubePath::sse41:
      colorCubeApplySSE41(*this, in, out, count);
      return;
    case ColorCubePath::portable:
      colorCubeApplyPortable(*this, in, out, count);
      return;
  }
}

}  // namespace imaging
