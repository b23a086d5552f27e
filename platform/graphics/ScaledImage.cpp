#include "graphics/ScaledImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace graphics {
namespace {

// Cairo's bilinear filter (through pixman) weighs the two neighbours along each axis in
// steps of 1/128 of a pixel.
constexpr int kWeightBits = 7;
constexpr int kWeightRange = 1 << kWeightBits;
// R, G, B as sampled and A = 255, the word an RGB24 source gives.
constexpr std::uint32_t kAlphaBits = 0xFF000000u;
// Edges closer to a whole pixel than this are on it: Cairo keeps coordinates in 1/256ths.
constexpr double kOnPixel = 1.0 / 512;

// For each pixel of [begin, end) along one axis of the target: its two neighbours in the
// source (clamped to [0, size), the padded edge) and the weight of the second one, where
// target = source * scale + offset. As in Cairo, positions are in 16.16 fixed point: exact at
// `centre` (a target coordinate), one rounded step of 1 / scale per pixel from there; the
// sample for pixel d is at the source position of its centre, d + 0.5, less half a pixel.
struct Taps {
  std::vector<int> first, second;
  std::vector<std::uint16_t> weight;
  std::vector<std::int32_t> weights;  // both weights as 16-bit halves: 128 - w, then w

  Taps(int begin, int end, double centre, double scale, double offset, int size) {
    const std::size_t n = static_cast<std::size_t>(end - begin);
    first.resize(n);
    second.resize(n);
    weight.resize(n);
    weights.resize(n);
    const long long unit = std::llround(65536.0 / scale);
    const long long start = std::llround(((centre - offset) / scale) * 65536.0 + unit * (begin + 0.5 - centre)) - 32768;
    for (std::size_t k = 0; k < n; ++k) {
      const long long fixed = start + static_cast<long long>(k) * unit;
      const long long whole = fixed >> 16;  // floor, also below 0
      const int w = static_cast<int>((fixed >> (16 - kWeightBits)) & (kWeightRange - 1));
      first[k] = static_cast<int>(std::clamp<long long>(whole, 0, size - 1));
      second[k] = w ? static_cast<int>(std::clamp<long long>(whole + 1, 0, size - 1)) : first[k];
      weight[k] = static_cast<std::uint16_t>(w);
      weights[k] =
          static_cast<std::int32_t>((static_cast<unsigned>(w) << 16) | static_cast<unsigned>(kWeightRange - w));
    }
  }
};

// One source row sampled at every target column: per channel, left * (128 - w) + right * w.
void sampleRow(const std::uint8_t* row, const Taps& columns, std::uint16_t* out) {
  const std::size_t n = columns.weight.size();
  std::size_t k = 0;
#if defined(__SSE2__)
  const int* __restrict first = columns.first.data();
  const int* __restrict second = columns.second.data();
  const std::int32_t* __restrict weights = columns.weights.data();
  const __m128i zero = _mm_setzero_si128();
  // Channels paired as (a, b) in 16 bits, each pair weighed and summed at once.
  auto sample = [&](std::size_t at) {
    std::uint32_t a, b;
    std::memcpy(&a, row + static_cast<std::size_t>(first[at]) * 4, 4);
    std::memcpy(&b, row + static_cast<std::size_t>(second[at]) * 4, 4);
    const __m128i pairs = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))), zero);
    return _mm_madd_epi16(pairs, _mm_set1_epi32(weights[at]));
  };
  for (; k + 2 <= n; k += 2)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), _mm_packs_epi32(sample(k), sample(k + 1)));
#endif
  for (; k < n; ++k) {
    const std::uint8_t* a = row + static_cast<std::size_t>(columns.first[k]) * 4;
    const std::uint8_t* b = row + static_cast<std::size_t>(columns.second[k]) * 4;
    const unsigned wb = columns.weight[k], wa = kWeightRange - wb;
    for (int c = 0; c < 4; ++c) out[4 * k + c] = static_cast<std::uint16_t>(a[c] * wa + b[c] * wb);
  }
}

#if defined(__x86_64__)
// 16 blended values of blendRows, as 16-bit; REQUIRES: the processor has AVX2.
[[gnu::target("avx2")]] inline __m256i blend16(const std::uint16_t* upper, const std::uint16_t* lower,
                                               __m256i weights) {
  const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
  const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
  const __m256i lo = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(u, l), weights), 2 * kWeightBits);
  const __m256i hi = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(u, l), weights), 2 * kWeightBits);
  return _mm256_packs_epi32(lo, hi);  // unpacking and packing both stay within 128-bit lanes
}

// blendRows for 32 values at a time; returns how many it did. REQUIRES: the processor has AVX2.
[[gnu::target("avx2")]] std::size_t blendRowsAVX2(const std::uint16_t* upper, const std::uint16_t* lower, unsigned w,
                                                  std::uint32_t alphaBits, std::uint8_t* out, std::size_t n) {
  const __m256i weights = _mm256_set1_epi32(static_cast<int>((w << 16) | (kWeightRange - w)));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alphaBits));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    // Packing works per lane: the quarters come out as 0, 2, 1, 3.
    const __m256i bytes = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(blend16(upper + i, lower + i, weights), blend16(upper + i + 16, lower + i + 16, weights)),
        0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(bytes, alpha));
  }
  return i;
}
#endif

// The row between two sampled rows: (upper * (128 - w) + lower * w) / 128^2, with `alphaBits`
// (kAlphaBits for an opaque source, else 0) set in every pixel.
void blendRows(const std::uint16_t* upper, const std::uint16_t* lower, unsigned w, std::uint32_t alphaBits,
               std::uint8_t* out, std::size_t pixels) {
  const std::size_t n = pixels * 4;
  std::size_t i = 0;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) i = blendRowsAVX2(upper, lower, w, alphaBits, out, n);
#endif
#if defined(__SSE2__)
  // Sampled values stay below 2^15, so they multiply as signed 16-bit pairs.
  const __m128i weights = _mm_set1_epi32(static_cast<int>((w << 16) | (kWeightRange - w)));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(alphaBits));
  auto blend8 = [&](std::size_t at) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + at));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + at));
    const __m128i lo = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, l), weights), 2 * kWeightBits);
    const __m128i hi = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, l), weights), 2 * kWeightBits);
    return _mm_packs_epi32(lo, hi);
  };
  for (; i + 16 <= n; i += 16) {  // i is a multiple of 32 here
    const __m128i bytes = _mm_packus_epi16(blend8(i), blend8(i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(bytes, alpha));
  }
#endif
  const std::uint32_t wa = kWeightRange - w, wb = w;
  const bool opaque = alphaBits != 0;
  for (; i < n; ++i)
    out[i] =
        (opaque && i % 4 == 3) ? 255 : static_cast<std::uint8_t>((upper[i] * wa + lower[i] * wb) >> (2 * kWeightBits));
}

// `source` (premultiplied) over `target`, rounded as pixman's SSE2 code rounds it:
// target = min(255, source + (target * (255 - alpha) + 128) * 257 / 65536).
void overRow(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), spread = _mm_set1_epi16(0x101),
                full = _mm_set1_epi16(0xFF);
  // Two pixels as 16-bit channels: the target's part that shows through.
  auto through = [&](__m128i s, __m128i t) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(t, _mm_xor_si128(alpha, full)), half), spread);
  };
  const __m128i ones = _mm_set1_epi8(-1);
  for (; i + 4 <= pixels; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
    // Four clear pixels leave the target as it is, four opaque ones replace it (what the sum
    // below gives too), without reading it.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xFFFF) continue;
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & 0x8888) == 0x8888) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * i), s);
      continue;
    }
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 4 * i));
    const __m128i kept = _mm_packus_epi16(through(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero)),
                                          through(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * i), _mm_adds_epu8(s, kept));
  }
#endif
  for (; i < pixels; ++i) {
    const unsigned alpha = source[4 * i + 3];
    for (int c = 0; c < 4; ++c) {
      const unsigned kept = ((target[4 * i + c] * (255 - alpha) + 128) * 257) >> 16;
      target[4 * i + c] = static_cast<std::uint8_t>(std::min(255u, source[4 * i + c] + kept));
    }
  }
}

bool onPixel(double v) { return std::abs(v - std::round(v)) < kOnPixel; }

struct Box {
  int x0, y0, x1, y1;
};

// Samples `source` into the target pixels of `box` (over them when `over`); the mapping is
// target = source * scale + offset.
void fillBox(const Box& box, cairo_surface_t* source, cairo_surface_t* target, const cairo_matrix_t& m, bool over) {
  const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
  const int sstride = cairo_image_surface_get_stride(source);
  const std::uint8_t* sdata = cairo_image_surface_get_data(source);
  const int tstride = cairo_image_surface_get_stride(target);
  std::uint8_t* tdata = cairo_image_surface_get_data(target);

  // Cairo's positions are exact at the picture's centre and step from there.
  const Taps columns(box.x0, box.x1, m.x0 + sw * m.xx / 2, m.xx, m.x0, sw);
  const Taps rows(box.y0, box.y1, m.y0 + sh * m.yy / 2, m.yy, m.y0, sh);
  const std::size_t width = static_cast<std::size_t>(box.x1 - box.x0);
  // The two source rows the target row lies between, sampled; each is sampled once while
  // the rows that need it pass.
  std::vector<std::uint16_t> upper(width * 4), lower(width * 4);
  std::vector<std::uint8_t> sampled(over ? width * 4 : 0);
  const std::uint32_t alphaBits = cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24 ? kAlphaBits : 0;
  int upperRow = -1, lowerRow = -1;
  for (std::size_t k = 0; k < rows.weight.size(); ++k) {
    const int a = rows.first[k], b = rows.second[k];
    if (a != upperRow) {
      if (a == lowerRow) {
        std::swap(upper, lower);
        lowerRow = -1;
      } else {
        sampleRow(sdata + static_cast<std::size_t>(a) * sstride, columns, upper.data());
      }
      upperRow = a;
    }
    if (b != a && b != lowerRow) {
      sampleRow(sdata + static_cast<std::size_t>(b) * sstride, columns, lower.data());
      lowerRow = b;
    }
    std::uint8_t* out =
        tdata + static_cast<std::size_t>(box.y0 + static_cast<int>(k)) * tstride + static_cast<std::size_t>(box.x0) * 4;
    const std::uint16_t* second = b != a ? lower.data() : upper.data();
    const unsigned weight = b != a ? rows.weight[k] : 0;
    if (!over) {
      blendRows(upper.data(), second, weight, alphaBits, out, width);
    } else {
      blendRows(upper.data(), second, weight, alphaBits, sampled.data(), width);
      overRow(sampled.data(), out, width);
    }
  }
}

}  // namespace

bool fillWithScaledImage(cairo_t* cr, cairo_surface_t* source) {
  if (!cr || !source || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t sourceFormat = cairo_image_surface_get_format(source);
  if (sourceFormat != CAIRO_FORMAT_RGB24 && sourceFormat != CAIRO_FORMAT_ARGB32) return false;
  const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
  if (sw <= 0 || sh <= 0 || !cairo_image_surface_get_data(source)) return false;

  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  double dx = 0, dy = 0, scaleX = 1, scaleY = 1;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  if (dx != 0 || dy != 0 || scaleX != 1 || scaleY != 1) return false;
  const cairo_operator_t op = cairo_get_operator(cr);
  if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE) return false;
  // Over an opaque source is a copy; a translucent one is blended, into a target with alpha.
  const bool over = op == CAIRO_OPERATOR_OVER && sourceFormat == CAIRO_FORMAT_ARGB32;
  if (over && format != CAIRO_FORMAT_ARGB32) return false;

  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
  // The picture's rectangle on the target.
  const double px0 = m.x0, py0 = m.y0, px1 = m.x0 + sw * m.xx, py1 = m.y0 + sh * m.yy;

  // The clip, as rectangles on whole pixels (Cairo gives none for any other clip).
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (!clip) return false;
  std::vector<Box> boxes;
  bool plain = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; plain && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    // User space to the target's pixels.
    const double cx0 = r.x * m.xx + m.x0, cy0 = r.y * m.yy + m.y0;
    const double cx1 = (r.x + r.width) * m.xx + m.x0, cy1 = (r.y + r.height) * m.yy + m.y0;
    const double x0 = std::max({cx0, px0, 0.0}), y0 = std::max({cy0, py0, 0.0});
    const double x1 = std::min({cx1, px1, static_cast<double>(tw)}), y1 = std::min({cy1, py1, static_cast<double>(th)});
    if (x1 - x0 < kOnPixel || y1 - y0 < kOnPixel) continue;  // nothing of the picture here
    if (!onPixel(x0) || !onPixel(y0) || !onPixel(x1) || !onPixel(y1)) {
      plain = false;  // an edge across pixels: Cairo blends it
      break;
    }
    boxes.push_back(Box{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                        static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1))});
  }
  cairo_rectangle_list_destroy(clip);
  if (!plain) return false;

  // The source is only ever read (see Surfaces.h); the target's pending drawing goes first.
  cairo_surface_flush(target);
  for (const Box& box : boxes) {
    fillBox(box, source, target, m, over);
    cairo_surface_mark_dirty_rectangle(target, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
  }
  return true;
}

}  // namespace graphics
