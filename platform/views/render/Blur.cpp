#include "views/render/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace views::paint {

// ThreadSanitizer builds make one plain version: the load-time resolver of the clones would
// run, instrumented, before the sanitizer's runtime starts.
#if defined(__SANITIZE_THREAD__)
#define VELORA_AVX2_CLONES
#else
#define VELORA_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

namespace {

// One box pass of radius r down every column at once (the inner loops run along rows, so
// they vectorise); samples outside the image count as clear. Division by the window is a
// multiplication by its 16-bit reciprocal. Built for AVX2 too, picked at load time.
VELORA_AVX2_CLONES void boxColumns(std::uint8_t* data, int w, int h, int stride, int r,
                                                          std::vector<std::uint8_t>& copy,
                                                          std::vector<std::uint32_t>& sums) {
  const std::uint32_t inverse = (1u << 16) / static_cast<std::uint32_t>(2 * r + 1);
  const std::size_t n = static_cast<std::size_t>(w);
  copy.resize(n * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) std::memcpy(&copy[y * n], data + static_cast<std::ptrdiff_t>(y) * stride, n);
  sums.assign(n, 0);
  std::uint32_t* sum = sums.data();
  for (int y = 0; y <= std::min(r, h - 1); ++y) {
    const std::uint8_t* s = &copy[y * n];
    for (std::size_t x = 0; x < n; ++x) sum[x] += s[x];
  }
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (std::size_t x = 0; x < n; ++x) out[x] = static_cast<std::uint8_t>((sum[x] * inverse + (1u << 15)) >> 16);
    if (y + r + 1 < h) {
      const std::uint8_t* add = &copy[static_cast<std::size_t>(y + r + 1) * n];
      for (std::size_t x = 0; x < n; ++x) sum[x] += add[x];
    }
    if (y - r >= 0) {
      const std::uint8_t* drop = &copy[static_cast<std::size_t>(y - r) * n];
      for (std::size_t x = 0; x < n; ++x) sum[x] -= drop[x];
    }
  }
}

// The same box pass along every row: a running sum over a copy of the row, so each row is
// read and written once, in place, while it is in cache.
void boxRows(std::uint8_t* data, int w, int h, int stride, int r, std::vector<std::uint8_t>& copy) {
  const std::uint32_t inverse = (1u << 16) / static_cast<std::uint32_t>(2 * r + 1);
  copy.resize(static_cast<std::size_t>(w));
  const std::uint8_t* in = copy.data();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::memcpy(copy.data(), out, copy.size());
    std::uint32_t sum = 0;
    for (int x = 0; x <= std::min(r, w - 1); ++x) sum += in[x];
    for (int x = 0; x < w; ++x) {
      out[x] = static_cast<std::uint8_t>((sum * inverse + (1u << 15)) >> 16);
      if (x + r + 1 < w) sum += in[x + r + 1];
      if (x - r >= 0) sum -= in[x - r];
    }
  }
}

}  // namespace

void blurAlpha(std::uint8_t* data, int width, int height, int stride, double sigma) {
  if (sigma < 0.5 || width <= 0 || height <= 0) return;
  // n boxes of width w = 2r + 1 have the variance of a Gaussian with sigma^2 = n (w^2 - 1) / 12.
  const int passes = 2;
  int r = std::max(1, static_cast<int>(std::lround((std::sqrt(12.0 * sigma * sigma / passes + 1.0) - 1.0) / 2.0)));
  std::vector<std::uint8_t> copy;
  std::vector<std::uint32_t> sums;
  for (int pass = 0; pass < passes; ++pass) boxColumns(data, width, height, stride, r, copy, sums);
  for (int pass = 0; pass < passes; ++pass) boxRows(data, width, height, stride, r, copy);
}

}  // namespace views::paint
