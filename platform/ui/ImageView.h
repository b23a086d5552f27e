#pragma once
// UIImageView: shows an image in its bounds according to its content mode (scale to fill,
// aspect fit, aspect fill, centre). No image (null or empty) draws nothing.
#include <cairo.h>

#include <memory>
#include <mutex>

#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Image.h"
#include "ui/View.h"

namespace ui {

class VELORA_EXPORT UIImageView : public UIView {
 public:
  UIImageView();
  ~UIImageView() override;
  const imaging::Image& image() const { return image_; }
  void setImage(imaging::Image image);
  std::string className() const override { return "UIImageView"; }

 protected:
  void drawRect(cairo_t* cr, const CGRect& rect) override;
  void prepareForDrawing(const cairo_matrix_t& toDevice) override;
  // An opaque image scaled to fill, or to fill with its aspect kept.
  bool drawRectCoversOpaquely() const override;

 private:
  imaging::Image image_;
  // The image's pixels for Cairo, made before the first rendering that shows them. Drawing
  // may run on several threads at once (banded rendering); they only read it.
  struct ImageSurface;
  mutable foundation::Mutex surfaceMutex_;
  std::unique_ptr<ImageSurface> surface_ GUARDED_BY(surfaceMutex_);
};

// Draws `surface` (an image of `pixelWidth` x `pixelHeight`) into `rect` by `mode`.
VELORA_EXPORT void drawImageSurface(cairo_t* cr, cairo_surface_t* surface, int pixelWidth, int pixelHeight,
                                    const CGRect& rect, UIViewContentMode mode);

}  // namespace ui
