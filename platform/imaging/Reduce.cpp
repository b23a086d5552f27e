/*
 * Fits a picture's size into a box, reorders pixels for an EXIF orientation, and shrinks a picture
 * row by row by averaging areas. For AreaReducer the caller fills the buffer from nextRow and then
 * calls rowWritten, once per source row from the top. Rows collect in a ring, and a target row is
 * averaged as soon as its last source row is in. At equal sizes the ring is skipped and rows land
 * in the target directly.
 */
#include "imaging/Reduce.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imaging::detail {

// The smaller scale limits. 4000x3000 into 1000x1000 gives scales 0.25 and 0.333, so the width
// becomes 1000 and the height 750. 5000x2 into 100x100 would round to height 0; the clamp makes it
// 1.
PixelSize fittedSize(PixelSize picture, PixelSize box) {
  if (box.width <= 0 || box.height <= 0) return picture;
  if (picture.width <= box.width && picture.height <= box.height) return picture;
  const double sx = static_cast<double>(box.width) / picture.width;
  const double sy = static_cast<double>(box.height) / picture.height;
  if (sx <= sy) {
    return {box.width, std::clamp(static_cast<int>(std::lround(picture.height * sx)), 1, box.height)};
  }
  return {std::clamp(static_cast<int>(std::lround(picture.width * sy)), 1, box.width), box.height};
}

PixelBuffer oriented(const PixelBuffer& pixels, int orientation) {
  if (orientation < 2 || orientation > 8) return pixels;
  const std::ptrdiff_t w = pixels.width, h = pixels.height;
  const bool swap = swapsSides(orientation);
  PixelBuffer out(static_cast<int>(swap ? h : w), static_cast<int>(swap ? w : h), PixelBuffer::Uninitialized{});
  // The stored pixel shown at (x, y) is number origin + x * stepX + y * stepY.
  std::ptrdiff_t origin = 0, stepX = 1, stepY = w;
  // For orientation 6 and a stored picture 3 wide and 2 high, origin is 3, stepX -3 and stepY 1:
  // the first shown row takes pixels 3 and 0, the left column read from the bottom up.
  switch (orientation) {
    case 2:  // mirrored
      origin = w - 1, stepX = -1, stepY = w;
      break;
    case 3:  // turned half
      origin = (h - 1) * w + w - 1, stepX = -1, stepY = -w;
      break;
    case 4:  // upside down, mirrored
      origin = (h - 1) * w, stepX = 1, stepY = -w;
      break;
    case 5:  // transposed
      origin = 0, stepX = w, stepY = 1;
      break;
    case 6:  // turned a quarter clockwise
      origin = (h - 1) * w, stepX = -w, stepY = 1;
      break;
    case 7:  // transposed the other way
      origin = (h - 1) * w + w - 1, stepX = -w, stepY = -1;
      break;
    case 8:  // turned a quarter anticlockwise
      origin = w - 1, stepX = w, stepY = -1;
      break;
  }
  // In tiles, so that a quarter turn reads a few dozen stored rows at a time, not one pixel of
  // every row for each row it writes.
  constexpr int kTile = 64;
  const std::uint8_t* source = pixels.bytes.data();
  for (int top = 0; top < out.height; top += kTile) {
    const int bottom = std::min(out.height, top + kTile);
    for (int left = 0; left < out.width; left += kTile) {
      const int right = std::min(out.width, left + kTile);
      for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = out.row(y);
        std::ptrdiff_t from = origin + left * stepX + y * stepY;
        for (int x = left; x < right; ++x, from += stepX) std::memcpy(row + 4 * x, source + 4 * from, 4);
      }
    }
  }
  return out;
}

AreaReducer::AreaReducer(PixelSize source, PixelBuffer& target) : source_(source), target_(target) {
  same_ = source.width == target.width && source.height == target.height;
  if (same_) return;
  const double columnRatio = static_cast<double>(source.width) / target.width;
  rowRatio_ = static_cast<double>(source.height) / target.height;
  firstColumn_.resize(static_cast<std::size_t>(target.width));
  endColumn_.resize(static_cast<std::size_t>(target.width));
  // Five columns reduced to two have ratio 2.5 and give the spans 0..3 and 2..5, end excluded:
  // column 2 counts fully in both. The max keeps a span at least one column wide, so reduceRow
  // never divides by zero.
  for (int x = 0; x < target.width; ++x) {
    const int x0 = static_cast<int>(x * columnRatio);
    firstColumn_[x] = x0;
    endColumn_[x] = std::max(x0 + 1, std::min(source.width, static_cast<int>((x + 1) * columnRatio + 0.5)));
  }
  sums_.resize(static_cast<std::size_t>(target.width) * 4);
  // A target row covers at most rowRatio + 1.5 source rows, and rows before its first are done with.
  ringRows_ = static_cast<int>(rowRatio_) + 3;
  ring_.resize(static_cast<std::size_t>(ringRows_) * source.width * 4);
}

int AreaReducer::firstRow(int y) const { return static_cast<int>(y * rowRatio_); }

int AreaReducer::endRow(int y) const {
  return std::max(firstRow(y) + 1, std::min(source_.height, static_cast<int>((y + 1) * rowRatio_ + 0.5)));
}

std::uint8_t* AreaReducer::nextRow() {
  // Once the last row is in, rowsIn_ equals the height; the min keeps the pointer inside the
  // target.
  if (same_) return target_.row(std::min(rowsIn_, target_.height - 1));
  return ring_.data() + static_cast<std::size_t>(rowsIn_ % ringRows_) * source_.width * 4;
}

void AreaReducer::rowWritten() {
  ++rowsIn_;
  if (same_) return;
  // With five source rows for two target rows, target row 0 is written after the third source row
  // and row 1 after the fifth. Source row 2 serves both, so it must still be in the ring.
  while (rowsOut_ < target_.height && endRow(rowsOut_) <= rowsIn_) {
    reduceRow(firstRow(rowsOut_), endRow(rowsOut_), target_.row(rowsOut_));
    ++rowsOut_;
  }
}

void AreaReducer::reduceRow(int y0, int y1, std::uint8_t* out) {
  const std::size_t columns = firstColumn_.size();
  // A 32-bit sum holds the total of up to 16,843,009 source samples of 255 for one target pixel.
  std::fill(sums_.begin(), sums_.end(), 0);
  for (int v = y0; v < y1; ++v) {
    const std::uint8_t* row = ring_.data() + static_cast<std::size_t>(v % ringRows_) * source_.width * 4;
    std::uint32_t* sum = sums_.data();
    for (std::size_t x = 0; x < columns; ++x, sum += 4) {
      std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
      for (const std::uint8_t *pixel = row + firstColumn_[x] * 4, *end = row + endColumn_[x] * 4; pixel < end;
           pixel += 4) {
        red += pixel[0];
        green += pixel[1];
        blue += pixel[2];
        alpha += pixel[3];
      }
      sum[0] += red;
      sum[1] += green;
      sum[2] += blue;
      sum[3] += alpha;
    }
  }
  const auto rows = static_cast<std::uint32_t>(y1 - y0);
  for (std::size_t x = 0; x < columns; ++x, out += 4) {
    const double n = static_cast<double>(rows * static_cast<std::uint32_t>(endColumn_[x] - firstColumn_[x]));
    // Adding 0.5 before the cast rounds to nearest: samples 10 and 11 have the mean 10.5 and give
    // 11.
    for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(static_cast<double>(sums_[x * 4 + c]) / n + 0.5);
  }
}

}  // namespace imaging::detail
