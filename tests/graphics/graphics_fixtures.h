#pragma once
// What the graphics core's tests share: a colour in straight (not premultiplied) components, as
// the toolkits hand colours to the core, one pixel of our buffers read back, and how far two
// buffers are apart.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "imaging/Image.h"

namespace graphicstest {

struct Straight {
  double red, green, blue, alpha;
};

using Pixel = std::array<int, 4>;

// The four bytes of pixel (x, y) in the buffer's own order.
inline Pixel at(const imaging::PixelBuffer& px, int x, int y) {
  const std::uint8_t* p = px.row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The largest difference of any channel between two buffers of one size.
inline int largestDifference(const imaging::PixelBuffer& a, const imaging::PixelBuffer& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.bytes.size(); ++i) most = std::max(most, std::abs(a.bytes[i] - b.bytes[i]));
  return most;
}

}  // namespace graphicstest
