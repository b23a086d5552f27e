/*
 * Keeps three things in step: a pixel buffer, the Cairo surface over its bytes and the drawing
 * state over that surface. Drawing and editing pass through own() first, which swaps in a copy of
 * all three when another holder has the pixels; share() just adds such a holder. When that copy
 * fails, the canvas keeps what it had.
 */
#include "graphics/Canvas.h"

#include <new>

#include "graphics/Bands.h"
#include "graphics/Surfaces.h"

namespace graphics {

namespace {
// Cairo's largest image side.
constexpr int kMaxSide = 32767;
}  // namespace

Canvas::Canvas(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  try {
    pixels_ = std::make_shared<imaging::PixelBuffer>(width, height);
  } catch (const std::bad_alloc&) {
    return;
  }
  surface_ = drawingSurface(*pixels_);
  if (surface_) cr_ = makeContext(surface_.get());
  if (!cr_) {
    surface_.reset();
    pixels_.reset();
  }
}

bool Canvas::own() {
  if (!cr_) return false;
  // A count of 1 means no one else holds the pixels, so once a shared image is gone, drawing goes
  // on without a copy.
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
  if (!cr) return false;
  // Only the transform carries over: clip, source, line width and saved states start at Cairo's
  // defaults.
  cairo_set_matrix(cr.get(), &matrix);
  // The old state goes first, then its surface, then the pixels, so neither outlives the memory
  // under it.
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
  return pixels_;
}

}  // namespace graphics
