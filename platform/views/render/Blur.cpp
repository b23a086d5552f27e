#include "views/render/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/Clones.h"
#include "views/render/BlurLanes.h"

namespace views::paint {

namespace {

constexpr int kPasses = 2;  // box passes each way

// One box pass of radius r down every column at once (the inner loops run along rows, so
// they vectorise); samples outside the image count as clear. Division by the window is a
// multiplication by its 16-bit reciprocal. Built for AVX2 too, picked at load time.
VELORA_AVX2_CLONES void boxColumns(std::uint8_t* data, int w, int h, int stride, int r, std::vector<std::uint8_t>& copy,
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

// Every box pass along every row, one row after another so each stays in cache. A pass
// first writes the row's prefix sums into `prefix`, padded r + 1 zeros before and r copies
// of the total after, so every window's sum is the difference of two entries: the output
// loop has no branches and vectorises. Samples outside the row count as clear, as above.
VELORA_AVX2_CLONES void boxRows(std::uint8_t* data, int w, int h, int stride, int r, int passes,
                                std::vector<std::uint32_t>& prefix) {
  const std::uint32_t inverse = (1u << 16) / static_cast<std::uint32_t>(2 * r + 1);
  const std::size_t n = static_cast<std::size_t>(w), reach = static_cast<std::size_t>(r);
  prefix.assign(n + 2 * std::min(reach, n) + 1, 0);
  std::uint32_t* q = prefix.data();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int pass = 0; pass < passes; ++pass) {
      if (reach >= n) {  // every window holds the whole row
        std::uint32_t total = 0;
        for (std::size_t x = 0; x < n; ++x) total += row[x];
        std::memset(row, static_cast<std::uint8_t>((total * inverse + (1u << 15)) >> 16), n);
        continue;
      }
      std::uint32_t total = 0;
      {
        const std::uint8_t* __restrict in = row;
        std::uint32_t* __restrict sums = q + reach + 1;
        for (std::size_t x = 0; x < n; ++x) {
          total += in[x];
          sums[x] = total;
        }
      }
      std::fill(q + reach + 1 + n, q + n + 2 * reach + 1, total);
      for (std::size_t x = 0; x < n; ++x) {
        row[x] = static_cast<std::uint8_t>(((q[x + 2 * reach + 1] - q[x]) * inverse + (1u << 15)) >> 16);
      }
    }
  }
}

}  // namespace

int blurRadius(double sigma) {
  // n boxes of width w = 2r + 1 have the variance of a Gaussian with sigma^2 = n (w^2 - 1) / 12.
  // Beyond kMaxRadius a window is wider than 65536 and every reciprocal, hence every output,
  // is zero: clamping there changes nothing and keeps the arithmetic in range.
  constexpr double kMaxRadius = 40000;
  if (!(sigma > 0)) return 1;
  const double exact = (std::sqrt(12.0 * sigma * sigma / kPasses + 1.0) - 1.0) / 2.0;
  return std::max(1, static_cast<int>(std::lround(std::min(exact, kMaxRadius))));
}

void blurAlpha(std::uint8_t* data, int width, int height, int stride, double sigma) {
  if (!(sigma >= 0.5) || width <= 0 || height <= 0) return;
  const int r = blurRadius(sigma);
  if (lanes::available(r)) {
    lanes::blurColumns(data, width, height, stride, r, kPasses);
    lanes::blurRows(data, width, height, stride, r, kPasses);
    return;
  }
  std::vector<std::uint8_t> copy;
  std::vector<std::uint32_t> sums;
  for (int pass = 0; pass < kPasses; ++pass) boxColumns(data, width, height, stride, r, copy, sums);
  boxRows(data, width, height, stride, r, kPasses, sums);
}

}  // namespace views::paint
