#include "views/render/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace views::paint {

namespace {

// One box pass of radius r along a line of n samples `step` apart; edges count as clear.
void boxLine(std::uint8_t* line, int n, int step, int r, std::vector<std::uint8_t>& scratch) {
  scratch.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) scratch[static_cast<std::size_t>(i)] = line[i * step];
  const int window = 2 * r + 1;
  int sum = 0;
  for (int i = 0; i <= std::min(r, n - 1); ++i) sum += scratch[static_cast<std::size_t>(i)];
  for (int i = 0; i < n; ++i) {
    line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
    int add = i + r + 1, drop = i - r;
    if (add < n) sum += scratch[static_cast<std::size_t>(add)];
    if (drop >= 0) sum -= scratch[static_cast<std::size_t>(drop)];
  }
}

}  // namespace

void blurAlpha(std::uint8_t* data, int width, int height, int stride, double sigma) {
  if (sigma < 0.5 || width <= 0 || height <= 0) return;
  // Three boxes of width w have the variance of a Gaussian with sigma^2 = 3 (w^2 - 1) / 12.
  int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
  std::vector<std::uint8_t> scratch;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) boxLine(data + static_cast<std::ptrdiff_t>(y) * stride, width, 1, r, scratch);
    for (int x = 0; x < width; ++x) boxLine(data + x, height, stride, r, scratch);
  }
}

}  // namespace views::paint
