#include "graphics/Bands.h"

#include <algorithm>

#include "graphics/Surfaces.h"
#include "imaging/WorkerPool.h"

namespace graphics {

void forEachBand(int rows, int pixelsPerRow, const std::function<void(int, int)>& work) {
  if (rows <= 0) return;
  constexpr long kPixelsPerBand = 1 << 19;  // below about half a megapixel, one thread does it
  constexpr long kMostBands = 8;            // more bands gain little: drawing is bound by memory
  imaging::WorkerPool& pool = imaging::WorkerPool::shared();
  const long threads = static_cast<long>(pool.workers()) + 1;
  const long pixels = static_cast<long>(rows) * pixelsPerRow;
  const int bands = static_cast<int>(std::clamp<long>(pixels / kPixelsPerBand, 1, std::min(threads, kMostBands)));
  if (bands <= 1 || rows < bands) {
    work(0, rows);
    return;
  }
  const std::size_t step = (static_cast<std::size_t>(rows) + bands - 1) / bands;
  pool.parallelFor(
      static_cast<std::size_t>(rows), step,
      [&](std::size_t begin, std::size_t end) { work(static_cast<int>(begin), static_cast<int>(end)); }, bands);
}

void drawInBands(imaging::PixelBuffer& pixels, const cairo_matrix_t& matrix,
                 const std::function<void(cairo_t*)>& draw) {
  forEachBand(pixels.height, pixels.width, [&](int firstRow, int endRow) {
    Surface band = drawingSurface(pixels, firstRow, endRow);
    Context cr = band ? makeContext(band.get()) : nullptr;
    if (!cr) return;
    // The band's first row is row 0 of its surface: the same user space, shifted up.
    cairo_matrix_t shifted = matrix;
    shifted.y0 -= firstRow;
    cairo_set_matrix(cr.get(), &shifted);
    draw(cr.get());
    cr.reset();
    cairo_surface_flush(band.get());
  });
}

}  // namespace graphics
