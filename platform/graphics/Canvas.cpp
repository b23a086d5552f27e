/*
 * Keeps a pixel buffer, a Cairo surface over it and a drawing state in step, copying on write.
 * share() hands out another reference to the buffer; drawing and editing go through own(), which
 * swaps in a copy while someone else holds one. A null `cr_` marks the canvas invalid.
 */
#include "graphics/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "graphics/Bands.h"
#include "graphics/Surfaces.h"

namespace graphics {

namespace {
// Cairo's largest image side.
constexpr int kMaxSide = 32767;
// R, G, B = 0 and A = 255, read as one little-endian word.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
}  // namespace

Canvas::Canvas(int width, int height, Start start) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  try {
    pixels_ = std::make_shared<imaging::PixelBuffer>(width, height, imaging::PixelBuffer::Uninitialized{});
  } catch (const std::bad_alloc&) {
    return;
  }
  // Every pixel is written once, in bands: a large canvas is made for every picture drawn.
  const std::uint32_t first = start == Start::opaqueBlack ? kOpaqueBlack : 0;
  forEachBand(height, width, [&](int y0, int y1) {
    auto* words = reinterpret_cast<std::uint32_t*>(pixels_->row(y0));
    std::fill_n(words, static_cast<std::size_t>(y1 - y0) * width, first);
  });
  surface_ = drawingSurface(*pixels_);
  if (surface_) cr_ = makeContext(surface_.get());
  // Also covers a failed surface, which leaves `cr_` null; dropping the pixels makes width and
  // height read 0.
  if (!cr_) {
    surface_.reset();
    pixels_.reset();
  }
}

bool Canvas::own() {
  if (!cr_) return false;
  if (pixels_.use_count() == 1) return true;
  cairo_matrix_t matrix;
  cairo_get_matrix(cr_.get(), &matrix);
  std::shared_ptr<imaging::PixelBuffer> copy;
  try {
    copy = std::make_shared<imaging::PixelBuffer>(*pixels_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Surface surface = drawingSurface(*copy);
  Context cr = surface ? makeContext(surface.get()) : nullptr;
  // Until here the members are untouched, so after a failed copy share() still works.
  if (!cr) return false;
  // Only the transform is carried over; clip, source and line settings restart at Cairo's
  // defaults.
  cairo_set_matrix(cr.get(), &matrix);
  // The old state and surface go before the pixels they draw into, whose last reference this may
  // be.
  cr_ = std::move(cr);
  surface_ = std::move(surface);
  pixels_ = std::move(copy);
  return true;
}

cairo_t* Canvas::state() { return own() ? cr_.get() : nullptr; }

cairo_surface_t* Canvas::surface() { return own() ? surface_.get() : nullptr; }

bool Canvas::editPixels(const std::function<void(imaging::PixelBuffer&)>& edit) {
  if (!own()) return false;
  cairo_surface_flush(surface_.get());
  edit(*pixels_);
  cairo_surface_mark_dirty(surface_.get());
  return true;
}

void Canvas::drawInBands(const cairo_matrix_t& matrix, const std::function<void(cairo_t*)>& draw) {
  editPixels([&](imaging::PixelBuffer& pixels) { graphics::drawInBands(pixels, matrix, draw); });
}

std::shared_ptr<const imaging::PixelBuffer> Canvas::share() {
  if (!cr_) return nullptr;
  cairo_surface_flush(surface_.get());
  // This reference raises the use count, so the next own() copies unless it has been released.
  return pixels_;
}

}  // namespace graphics
