#include "ui/ImageView.h"

#include <algorithm>

#include "foundation/ThreadAnnotations.h"
#include "graphics/ScaledImage.h"
#include "graphics/Surfaces.h"

namespace ui {

// The wrapper tells "not made yet" (no wrapper) from "could not be read" (a wrapper around null),
// so an unreadable image is tried once, not at each drawing.
struct UIImageView::ImageSurface {
  graphics::Surface surface;  // null when Cairo could not read the image
};

// As on the platform, an image view lets touches through to what lies under it.
UIImageView::UIImageView() { setUserInteractionEnabled(false); }
UIImageView::~UIImageView() = default;

void UIImageView::setImage(imaging::Image image) {
  if (image == image_) return;
  image_ = std::move(image);
  foundation::MutexLock lock(surfaceMutex_);
  surface_.reset();
}

void UIImageView::prepareForDrawing(const cairo_matrix_t&) {
  if (!image_ || image_->isEmpty()) return;
  foundation::MutexLock lock(surfaceMutex_);
  if (!surface_) surface_.reset(new ImageSurface{graphics::readingSurface(*image_, graphics::Alpha::detect)});
}

bool UIImageView::drawRectCoversOpaquely() const {
  const UIViewContentMode mode = contentMode();
  if (!image_ || image_->isEmpty() ||
      (mode != UIViewContentMode::scaleToFill && mode != UIViewContentMode::scaleAspectFill))
    return false;
  foundation::MutexLock lock(surfaceMutex_);
  // An RGB24 surface is one whose every pixel is opaque: every sample of it is too.
  return surface_ && surface_->surface && cairo_image_surface_get_format(surface_->surface.get()) == CAIRO_FORMAT_RGB24;
}

void UIImageView::drawRect(cairo_t* cr, const CGRect& rect) {
  if (!image_ || image_->isEmpty()) return;
  cairo_surface_t* surface;
  {
    foundation::MutexLock lock(surfaceMutex_);
    if (!surface_) surface_.reset(new ImageSurface{graphics::readingSurface(*image_, graphics::Alpha::detect)});
    surface = surface_->surface.get();
  }
  if (!surface) return;
  drawImageSurface(cr, surface, image_->pixelWidth(), image_->pixelHeight(), rect, contentMode());
}

void drawImageSurface(cairo_t* cr, cairo_surface_t* surface, int pixelWidth, int pixelHeight, const CGRect& rect,
                      UIViewContentMode mode) {
  if (pixelWidth <= 0 || pixelHeight <= 0 || rect.width <= 0 || rect.height <= 0) return;
  double sx = rect.width / pixelWidth, sy = rect.height / pixelHeight;
  switch (mode) {
    case UIViewContentMode::scaleAspectFit:
      sx = sy = std::min(sx, sy);
      break;
    case UIViewContentMode::scaleAspectFill:
      sx = sy = std::max(sx, sy);
      break;
    case UIViewContentMode::center:
      sx = sy = 1;
      break;
    case UIViewContentMode::scaleToFill:
      break;
  }
  double w = pixelWidth * sx, h = pixelHeight * sy;
  cairo_save(cr);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr);
  cairo_translate(cr, rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2);
  cairo_scale(cr, sx, sy);
  // A picture on whole pixels is sampled directly, as Cairo would sample it.
  if (graphics::fillWithScaledImage(cr, surface)) {
    cairo_restore(cr);
    return;
  }
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // Bilinear sampling: good enough for photos and stickers, and fast at full resolution.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 0, 0, pixelWidth, pixelHeight);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace ui
