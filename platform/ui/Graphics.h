#pragma once
// Bitmap drawing contexts over Cairo, and the image-context calls of the view toolkit. The
// context stack is per thread: UIGraphicsBeginImageContextWithOptions pushes a context that
// UIGraphicsGetCurrentContext returns until UIGraphicsEndImageContext pops it.
#include <cairo.h>

#include <memory>

#include "foundation/Export.h"
#include "imaging/Image.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace ui {

class CALayer;

// A bitmap context of a size in points at a scale; user space is in points, origin top left.
// A transparent context starts clear, an opaque one opaque black, and an opaque one reads
// back fully opaque whatever was drawn. The pixels are the image's own layout, drawn by Cairo
// with red and blue traded: drawing of one's own sets its colours with ui::setSourceColor.
//
// While only the toolkit draws into it (cairo() and surface() were never asked for), makeImage
// shares the context's pixels with the image instead of copying them, and drawing that goes on
// afterwards draws into a copy. Once cairo() or surface() has been handed out, every image is
// a copy, since their holder may draw at any time.
class VELORA_EXPORT CGContext {
 public:
  CGContext(CGSize size, bool opaque, double scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  bool isValid() const { return drawing_ != nullptr; }
  // For drawing of one's own, in points (the context's scale is applied); owned by the
  // context. Null for an invalid context.
  cairo_t* cairo();
  cairo_surface_t* surface();
  CGSize size() const { return size_; }
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  // Paints every pixel with `color` over what is there, as the toolkit draws (the context
  // keeps sharing its pixels with images).
  void fill(const UIColor& color);
  // The pixels drawn so far as an image at the context's scale (premultiplied RGBA); drawing
  // may go on without changing it.
  imaging::Image makeImage();

 private:
  friend class CALayer;
  friend class UIView;

  // The toolkit's own way in: the state over pixels of the context's own (copied first when an
  // image shares them). Null for an invalid context.
  cairo_t* drawingState();

  // The pixels and the Cairo surface and state over them; null for an invalid context.
  struct Drawing;

  CGSize size_;
  double scale_;
  bool opaque_;
  std::unique_ptr<Drawing> drawing_;
};

// The colour as the source of `cr`, a state drawing into a context.
VELORA_EXPORT void setSourceColor(cairo_t* cr, const UIColor& color);

// scale 0 means the main screen's scale.
VELORA_EXPORT void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The innermost open context of this thread, or null.
VELORA_EXPORT CGContext* UIGraphicsGetCurrentContext();
VELORA_EXPORT imaging::Image UIGraphicsGetImageFromCurrentImageContext();
VELORA_EXPORT void UIGraphicsEndImageContext();

}  // namespace ui
