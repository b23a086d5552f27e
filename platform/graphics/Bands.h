#pragma once
// Parallel work over the rows of a large bitmap, on the imaging worker pool: horizontal bands,
// each on a thread of the pool or the caller's. Small bitmaps are done on the calling thread.
// Safe to call from several threads at once.
#include <cairo.h>

#include <functional>

#include "foundation/Export.h"
#include "imaging/Image.h"

namespace graphics {

// Calls `work(firstRow, endRow)` for bands covering [0, rows); returns once every band is
// done. `pixelsPerRow` decides whether splitting is worth it. `work` must not throw.
VELORA_EXPORT void forEachBand(int rows, int pixelsPerRow, const std::function<void(int, int)>& work);

// Draws into all of `pixels` through `matrix` (user space to pixels), in bands: `draw` is
// called once for each band, perhaps on several threads at once, with a state over the band's
// rows whose user space is the same as the whole buffer's. Drawing that reads nothing but its
// own state (fills, strokes, images, text) gives the pixels a single pass gives; gradients
// can come out a level apart, as Cairo steps them from each band's first row. A band Cairo cannot draw into (out of
// memory) stays as it was.
VELORA_EXPORT void drawInBands(imaging::PixelBuffer& pixels, const cairo_matrix_t& matrix,
                               const std::function<void(cairo_t*)>& draw);

}  // namespace graphics
