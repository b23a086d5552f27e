#pragma once
// Internal to the decoders: the fitted size of a picture, the area-average reduction every
// decode path feeds its rows into, and EXIF orientation applied to decoded pixels.
#include <cstdint>
#include <vector>

#include "foundation/Export.h"
#include "imaging/Image.h"

namespace imaging::detail {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// `picture` fitted into `box` keeping its aspect, never enlarged: the side that limits gets the
// box's side exactly, the other its rounded share (at least 1). A box with a side of 0 or less
// stands for no box: the picture's own size.
VELORA_EXPORT PixelSize fittedSize(PixelSize picture, PixelSize box);

// True when EXIF orientation `orientation` (1..8) turns the picture a quarter (5..8).
inline bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The picture of `pixels` shown as EXIF orientation `orientation` says (1 or out of range:
// unchanged).
VELORA_EXPORT PixelBuffer oriented(const PixelBuffer& pixels, int orientation);

// Reduces a picture delivered one row at a time, top to bottom, to the target's size: each
// target pixel the rounded mean of the premultiplied source area it covers. Holds only the
// source rows the current target row needs. When source and target have the same size the rows
// go straight into the target. REQUIRES: the target no larger than the source on either side.
// Not thread-safe; one reducer per decode.
class VELORA_EXPORT AreaReducer {
 public:
  AreaReducer(PixelSize source, PixelBuffer& target);

  // Where source row rowsIn() is to be written: source.width premultiplied RGBA pixels.
  std::uint8_t* nextRow();
  // Takes the row just written; writes every target row it completes.
  void rowWritten();
  int rowsIn() const { return rowsIn_; }

 private:
  void reduceRow(int y0, int y1, std::uint8_t* out);
  int firstRow(int y) const;
  int endRow(int y) const;

  PixelSize source_;
  PixelBuffer& target_;
  bool same_ = false;
  double rowRatio_ = 1;
  int rowsIn_ = 0;
  int rowsOut_ = 0;
  int ringRows_ = 0;
  std::vector<std::uint8_t> ring_;  // source row v at v % ringRows_
  std::vector<int> firstColumn_, endColumn_;
  std::vector<std::uint32_t> sums_;
};

}  // namespace imaging::detail
