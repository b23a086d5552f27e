#include "ui/ImageView.h"

#include <algorithm>
#include <typeinfo>

#include "ui/Graphics.h"

namespace ui {

// As on the platform, an image view lets touches through to what lies under it.
UIImageView::UIImageView() { setUserInteractionEnabled(false); }

UIImageView::~UIImageView() {
  if (surface_) cairo_surface_destroy(surface_);
}

void UIImageView::setImage(imaging::Image image) {
  if (image == image_) return;
  image_ = std::move(image);
  std::lock_guard lock(surfaceMutex_);
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
}

void UIImageView::prepareForDrawing(const cairo_matrix_t&) {
  if (!image_ || image_->isEmpty()) return;
  std::lock_guard lock(surfaceMutex_);
  if (!surface_) surface_ = makeCairoSurface(*image_);
}

bool UIImageView::describeDrawing(RenderState& state) const {
  if (typeid(*this) != typeid(UIImageView)) return false;
  state.add(2.0);  // what kind of drawing follows
  state.add(static_cast<double>(static_cast<int>(contentMode())));
  state.add(std::static_pointer_cast<const void>(image_));
  return true;
}

void UIImageView::drawRect(cairo_t* cr, const CGRect& rect) {
  if (!image_ || image_->isEmpty()) return;
  cairo_surface_t* surface;
  {
    std::lock_guard lock(surfaceMutex_);
    if (!surface_) surface_ = makeCairoSurface(*image_);
    surface = surface_;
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
