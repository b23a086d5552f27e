#pragma once
// Whether pixels are opaque: what lets drawing skip a background or read an image as opaque.
#include "foundation/Export.h"
#include "imaging/Image.h"

namespace graphics {

// True when every pixel of columns [x0, x1) and rows [y0, y1) (clamped to the buffer) has
// alpha 255; false when that leaves no pixels.
VELORA_EXPORT bool isOpaque(const imaging::PixelBuffer& pixels, int x0, int y0, int x1, int y1);
// The same over all the pixels.
VELORA_EXPORT bool isOpaque(const imaging::PixelBuffer& pixels);

}  // namespace graphics
