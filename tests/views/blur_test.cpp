// The shadow blur against a plain rendition of what it promises: box passes of its radius
// down the columns then along the rows, rounding each to bytes, clear beyond the edges.
#include "views/render/Blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace views::paint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One box pass of radius r over n samples `step` apart, the slow way.
void boxPass(std::uint8_t* data, int n, int step, int r) {
  Bytes in(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) in[i] = data[i * step];
  const std::uint32_t inverse = (1u << 16) / static_cast<std::uint32_t>(2 * r + 1);
  for (int i = 0; i < n; ++i) {
    std::uint32_t sum = 0;
    for (int k = i - r; k <= i + r; ++k) sum += (k >= 0 && k < n) ? in[k] : 0;
    data[i * step] = static_cast<std::uint8_t>((sum * inverse + (1u << 15)) >> 16);
  }
}

Bytes reference(Bytes data, int w, int h, int stride, int r) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int x = 0; x < w; ++x) boxPass(data.data() + x, h, stride, r);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y) boxPass(data.data() + y * stride, w, 1, r);
  }
  return data;
}

TEST(Blur, MatchesBoxPassesAtEverySizeAndRadius) {
  struct Case {
    int w, h;
    double sigma;
  };
  // Rows and columns shorter than the window, one pixel, wide and tall strips (whole and
  // partial runs of sixteen lines), the radius of a text shadow at scale 3, a wide one and one
  // too wide for 16-bit window sums.
  const Case cases[] = {{1, 1, 3},   {2, 3, 3},      {3, 1, 7.5}, {5, 40, 3}, {40, 5, 3},  {17, 9, 0.6},
                        {64, 33, 3}, {301, 20, 7.5}, {33, 64, 1}, {7, 7, 40}, {48, 32, 3}, {300, 9, 120}};
  std::uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " sigma " << c.sigma);
    const int stride = c.w + 5;
    Bytes data(static_cast<std::size_t>(stride) * c.h);
    for (auto& b : data) {
      seed = seed * 1103515245u + 12345u;
      b = (seed >> 20) % 3 == 0 ? static_cast<std::uint8_t>(seed >> 24) : 0;
    }
    Bytes expected = reference(data, c.w, c.h, stride, blurRadius(c.sigma));
    blurAlpha(data.data(), c.w, c.h, stride, c.sigma);
    ASSERT_EQ(data, expected);  // the bytes between rows included: they are left alone
  }
}

TEST(Blur, SpreadsAPointLikeAGaussianOfItsSigma) {
  for (double sigma : {1.5, 3.0, 6.0}) {
    SCOPED_TRACE(sigma);
    const int n = 81, c = 40;
    Bytes data(static_cast<std::size_t>(n) * n, 0);
    // A bright square, so rounding leaves enough mass to measure.
    for (int y = c - 2; y <= c + 2; ++y) {
      for (int x = c - 2; x <= c + 2; ++x) data[y * n + x] = 255;
    }
    blurAlpha(data.data(), n, n, n, sigma);
    double mass = 0, variance = 0;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        mass += data[y * n + x];
        variance += data[y * n + x] * (x - c) * (x - c);
      }
    }
    variance /= mass;
    // The square alone has variance 2 along each axis; the blur adds sigma squared.
    EXPECT_NEAR(std::sqrt(variance - 2), sigma, 0.25 * sigma);
    EXPECT_NEAR(mass, 25 * 255, 25 * 255 * 0.05);
    EXPECT_EQ(data[c * n + c + 5], data[c * n + c - 5]);  // symmetric
  }
}

TEST(Blur, LeavesTheImageAloneBelowHalfAPixel) {
  for (double sigma : {0.0, 0.49, -3.0, std::nan("")}) {
    Bytes data = {0, 255, 0, 255, 0, 255};
    blurAlpha(data.data(), 3, 2, 3, sigma);
    EXPECT_EQ(data, (Bytes{0, 255, 0, 255, 0, 255})) << sigma;
  }
}

}  // namespace
}  // namespace views::paint
