#include "views/render/BlurLanes.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace views::paint::lanes {

#if defined(__SSE2__)

namespace {

constexpr int kLanes = 16;
using Bytes = std::vector<std::uint8_t>;

__m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Sixteen lines of n samples, sample i of line k at [(r + 1 + i) * 16 + k], with r + 1 clear
// samples before and r after, as every window of the passes needs.
struct Lines {
  int n = 0, r = 0;
  Bytes a, b;  // the samples, and room for one pass's result
  std::uint8_t* sample(Bytes& v, int i) { return v.data() + static_cast<std::size_t>(r + 1 + i) * kLanes; }
  void reset(int samples, int radius) {
    n = samples;
    r = radius;
    const std::size_t size = static_cast<std::size_t>(n + 2 * r + 1) * kLanes;
    a.assign(size, 0);  // the clear samples at both ends stay clear
    b.assign(size, 0);
  }
};

// The passes along all sixteen lines: a running window sum per lane in 16 bits, divided by a
// multiplication with the reciprocal, rounded like (sum * inverse + 2^15) >> 16.
void slide(Lines& l, int passes) {
  const int n = l.n, r = l.r;
  const __m128i inverse = _mm_set1_epi16(static_cast<short>((1u << 16) / static_cast<unsigned>(2 * r + 1)));
  const __m128i zero = _mm_setzero_si128();
  Bytes* from = &l.a;
  Bytes* to = &l.b;
  for (int pass = 0; pass < passes; ++pass) {
    // The window before sample 0: samples -r - 1 .. r - 1.
    const std::uint8_t* base = from->data();
    __m128i lo = zero, hi = zero;
    for (int j = 0; j <= 2 * r; ++j) {
      const __m128i v = load(base + static_cast<std::size_t>(j) * kLanes);
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
    }
    const std::uint8_t* adds = base + static_cast<std::size_t>(2 * r + 1) * kLanes;
    std::uint8_t* out = l.sample(*to, 0);
    for (int i = 0; i < n; ++i) {
      const __m128i add = load(adds + static_cast<std::size_t>(i) * kLanes);
      const __m128i drop = load(base + static_cast<std::size_t>(i) * kLanes);
      // The change first, so the running sums wait on one addition a step (16-bit sums wrap
      // alike, so the order does not matter).
      lo = _mm_add_epi16(lo, _mm_sub_epi16(_mm_unpacklo_epi8(add, zero), _mm_unpacklo_epi8(drop, zero)));
      hi = _mm_add_epi16(hi, _mm_sub_epi16(_mm_unpackhi_epi8(add, zero), _mm_unpackhi_epi8(drop, zero)));
      const __m128i qlo = _mm_add_epi16(_mm_mulhi_epu16(lo, inverse), _mm_srli_epi16(_mm_mullo_epi16(lo, inverse), 15));
      const __m128i qhi = _mm_add_epi16(_mm_mulhi_epu16(hi, inverse), _mm_srli_epi16(_mm_mullo_epi16(hi, inverse), 15));
      store(out + static_cast<std::size_t>(i) * kLanes, _mm_packus_epi16(qlo, qhi));
    }
    std::swap(from, to);
  }
  if (from != &l.a) std::swap(l.a, l.b);
}

// A 16 x 16 block of bytes turned over: out[c * outStride + k] = in[k * inStride + c].
void transposeBlock(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out, std::size_t outStride) {
  __m128i r[16], b[16], c[16];
  for (int i = 0; i < 16; ++i) r[i] = load(in + i * inStride);
  for (int i = 0; i < 8; ++i) {
    b[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
    b[i + 8] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
  }
  for (int i = 0; i < 4; ++i) {
    c[i] = _mm_unpacklo_epi16(b[2 * i], b[2 * i + 1]);
    c[i + 4] = _mm_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
    c[i + 8] = _mm_unpacklo_epi16(b[2 * i + 8], b[2 * i + 9]);
    c[i + 12] = _mm_unpackhi_epi16(b[2 * i + 8], b[2 * i + 9]);
  }
  for (int q = 0; q < 4; ++q) {
    const __m128i d = _mm_unpacklo_epi32(c[4 * q], c[4 * q + 1]), e = _mm_unpackhi_epi32(c[4 * q], c[4 * q + 1]);
    const __m128i f = _mm_unpacklo_epi32(c[4 * q + 2], c[4 * q + 3]),
                  g = _mm_unpackhi_epi32(c[4 * q + 2], c[4 * q + 3]);
    std::uint8_t* o = out + static_cast<std::size_t>(4 * q) * outStride;
    store(o, _mm_unpacklo_epi64(d, f));
    store(o + outStride, _mm_unpackhi_epi64(d, f));
    store(o + 2 * outStride, _mm_unpacklo_epi64(e, g));
    store(o + 3 * outStride, _mm_unpackhi_epi64(e, g));
  }
}

}  // namespace

bool available(int r) { return r >= 1 && (2 * r + 1) * 255 <= 0xFFFF; }

void blurColumns(std::uint8_t* data, int w, int h, int stride, int r, int passes) {
  Lines l;
  for (int x0 = 0; x0 < w; x0 += kLanes) {
    const std::size_t count = static_cast<std::size_t>(std::min(kLanes, w - x0));
    l.reset(h, r);
    std::uint8_t* column = data + x0;
    if (count == kLanes) {
      for (int y = 0; y < h; ++y) store(l.sample(l.a, y), load(column + static_cast<std::ptrdiff_t>(y) * stride));
    } else {
      for (int y = 0; y < h; ++y)
        std::memcpy(l.sample(l.a, y), column + static_cast<std::ptrdiff_t>(y) * stride, count);
    }
    slide(l, passes);
    if (count == kLanes) {
      for (int y = 0; y < h; ++y) store(column + static_cast<std::ptrdiff_t>(y) * stride, load(l.sample(l.a, y)));
    } else {
      for (int y = 0; y < h; ++y)
        std::memcpy(column + static_cast<std::ptrdiff_t>(y) * stride, l.sample(l.a, y), count);
    }
  }
}

void blurRows(std::uint8_t* data, int w, int h, int stride, int r, int passes) {
  // Sixteen rows at a time, copied into a block of their own (clear rows make up a short
  // last block), turned over into lines, blurred and turned back.
  const std::size_t n = static_cast<std::size_t>(w);
  const std::size_t blockStride = (n + kLanes - 1) / kLanes * kLanes;
  Bytes block(blockStride * kLanes);
  Lines l;
  for (int y0 = 0; y0 < h; y0 += kLanes) {
    const int rows = std::min(kLanes, h - y0);
    std::fill(block.begin(), block.end(), 0);
    for (int k = 0; k < rows; ++k)
      std::memcpy(&block[k * blockStride], data + static_cast<std::ptrdiff_t>(y0 + k) * stride, n);
    l.reset(w, r);
    // Whole blocks of 16 columns turn over in registers, the columns past the last one byte
    // by byte.
    for (std::size_t x0 = 0; x0 < n; x0 += kLanes) {
      if (x0 + kLanes <= n) {
        transposeBlock(&block[x0], blockStride, l.sample(l.a, static_cast<int>(x0)), kLanes);
      } else {
        for (std::size_t x = x0; x < n; ++x) {
          for (int k = 0; k < kLanes; ++k) l.sample(l.a, static_cast<int>(x))[k] = block[k * blockStride + x];
        }
      }
    }
    slide(l, passes);
    for (std::size_t x0 = 0; x0 < n; x0 += kLanes) {
      if (x0 + kLanes <= n) {
        transposeBlock(l.sample(l.a, static_cast<int>(x0)), kLanes, &block[x0], blockStride);
      } else {
        for (std::size_t x = x0; x < n; ++x) {
          for (int k = 0; k < kLanes; ++k) block[k * blockStride + x] = l.sample(l.a, static_cast<int>(x))[k];
        }
      }
    }
    for (int k = 0; k < rows; ++k)
      std::memcpy(data + static_cast<std::ptrdiff_t>(y0 + k) * stride, &block[k * blockStride], n);
  }
}

#else  // no SSE2: the plain passes in Blur.cpp do all the work

bool available(int) { return false; }
void blurColumns(std::uint8_t*, int, int, int, int, int) {}
void blurRows(std::uint8_t*, int, int, int, int, int) {}

#endif

}  // namespace views::paint::lanes
