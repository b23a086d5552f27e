#pragma once
// A contact sheet: one photo under several looks, laid out in a grid, each cell captioned with
// the look's name (Cairo and Pango).
#include <string>
#include <vector>

#include "foundation/Result.h"
#include "imaging/Image.h"

namespace lut {

struct SheetCell {
  std::string caption;
  imaging::Image image;  // all cells the same size
};

// The cells in rows of `columns`, on a dark background, captions under the images.
foundation::Result<imaging::Image> makeContactSheet(const std::vector<SheetCell>& cells, int columns);

}  // namespace lut
