#include "views/render/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace views::paint {

namespace {

// One box pass of radius r down every column at once (the inner loops run along rows, so
// they vectorise); samples outside the image count as clear. Division by the window is a
// multiplication by its 16-bit reciprocal. Built for AVX2 too, picked at load time.
[[gnu::target_clones("avx2", "default")]] void boxColumns(std::uint8_t* data, int w, int h, int stride, int r,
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

// Writes the transpose of `from` (h rows of w bytes, `stride` apart) into `to` (w rows of h
// bytes, `toStride` apart), in tiles that stay in cache.
void transpose(const std::uint8_t* from, int w, int h, int stride, std::uint8_t* to, int toStride) {
  constexpr int kTile = 32;
  for (int y0 = 0; y0 < h; y0 += kTile) {
    for (int x0 = 0; x0 < w; x0 += kTile) {
      const int y1 = std::min(h, y0 + kTile), x1 = std::min(w, x0 + kTile);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
          to[static_cast<std::ptrdiff_t>(x) * toStride + y] = from[static_cast<std::ptrdiff_t>(y) * stride + x];
      }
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
  // Rows are blurred as the columns of the transposed image.
  std::vector<std::uint8_t> turned(static_cast<std::size_t>(width) * height);
  transpose(data, width, height, stride, turned.data(), height);
  for (int pass = 0; pass < passes; ++pass) boxColumns(turned.data(), height, width, height, r, copy, sums);
  transpose(turned.data(), height, width, height, data, stride);
}

}  // namespace views::paint
