#pragma once
// Bitmap drawing contexts over Cairo, and the image-context calls of the view toolkit. The
// context stack is per thread: UIGraphicsBeginImageContextWithOptions pushes a context that
// UIGraphicsGetCurrentContext returns until UIGraphicsEndImageContext pops it.
#include <cairo.h>

#include <memory>

#include "imaging/Image.h"
#include "ui/Geometry.h"

namespace ui {

// A bitmap context of a size in points at a scale; user space is in points, origin top left.
// Opaque contexts have no alpha channel (read back fully opaque).
class CGContext {
 public:
  CGContext(CGSize size, bool opaque, double scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  bool isValid() const { return cr_ != nullptr; }
  cairo_t* cairo() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  CGSize size() const { return size_; }
  double scale() const { return scale_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // The pixels drawn so far as an image at the context's scale (premultiplied RGBA).
  imaging::Image makeImage() const;

 private:
  CGSize size_;
  double scale_;
  bool opaque_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// Converts Cairo ARGB32 / RGB24 pixels (premultiplied BGRA in memory on little-endian) into
// premultiplied RGBA rows; RGB24 comes back fully opaque.
void copyCairoToRGBA(const unsigned char* data, int stride, int width, int height, bool opaque,
                     imaging::PixelBuffer& out);
// A Cairo image surface holding `image`'s pixels (premultiplied BGRA); null for the empty image.
// The caller destroys it.
cairo_surface_t* makeCairoSurface(const imaging::UIImage& image);

// scale 0 means the main screen's scale.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The innermost open context of this thread, or null.
CGContext* UIGraphicsGetCurrentContext();
imaging::Image UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

}  // namespace ui
