#pragma once
// Bitmap drawing contexts over Cairo, and the image-context calls of the view toolkit. The
// context stack is per thread: UIGraphicsBeginImageContextWithOptions pushes a context that
// UIGraphicsGetCurrentContext returns until UIGraphicsEndImageContext pops it.
#include <cairo.h>

#include <memory>
#include <optional>

#include "imaging/Image.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/RenderState.h"

namespace ui {

class CALayer;

// A bitmap context of a size in points at a scale; user space is in points, origin top left.
// Opaque contexts read back fully opaque.
//
// The context keeps its pixels in the image's byte order (R, G, B, A), which Cairo reads as
// its native B, G, R, A: in Cairo's view red and blue are traded. Drawing in the toolkit
// therefore sets colours with setSourceColor and reads images through makeCairoSurface, and
// whatever is drawn comes out the right way round without a conversion.
//
// While nobody else has drawn into it (cairo() and surface() were never asked for), the
// context knows its own pixels: it remembers the last layer tree rendered over all of them,
// so rendering that tree again unchanged costs nothing, and makeImage hands its pixels to the
// image without a copy (a later rendering then draws on a copy of them). Once cairo() or
// surface() has been handed out, every rendering draws and every image is a copy.
class CGContext {
 public:
  CGContext(CGSize size, bool opaque, double scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  bool isValid() const { return pixelWidth_ > 0; }
  // For drawing of one's own, in points (the context's scale is applied); colours through
  // setSourceColor, images through makeCairoSurface.
  cairo_t* cairo();
  cairo_surface_t* surface();
  CGSize size() const { return size_; }
  double scale() const { return scale_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // The pixels drawn so far as an image at the context's scale (premultiplied RGBA).
  imaging::Image makeImage();

 private:
  friend class CALayer;
  friend class UIView;

  // What the pixels show when they are exactly one rendering of a layer tree that covers
  // them all (see CALayer::renderInContext).
  struct Rendered {
    std::weak_ptr<const foundation::Object> root;  // the tree's root layer
    cairo_matrix_t matrix{};
    RenderState state;
  };

  // The toolkit's own way in: a Cairo state for the pixels that keeps what the context
  // knows about them. Null for an invalid context. Before drawing through it, call
  // willDraw.
  cairo_t* renderingCairo();
  // Gives the pixels their starting value unless `coversEverything` (what comes paints every
  // pixel with an opaque colour first).
  void willDraw(bool coversEverything);
  bool drawnByOthers() const { return drawnByOthers_; }
  const std::optional<Rendered>& rendered() const { return rendered_; }
  void setRendered(std::optional<Rendered> rendered) { rendered_ = std::move(rendered); }

  // Makes the Cairo surface and state over `pixels_` (a copy of the pixels last handed to an
  // image when they went there); the transform becomes `matrix`.
  bool attach(const cairo_matrix_t& matrix);
  void detach();

  CGSize size_;
  double scale_;
  bool opaque_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  std::unique_ptr<imaging::PixelBuffer> pixels_;  // what surface_ draws into
  bool unset_ = false;                            // pixels_ does not hold its starting value yet
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_matrix_t detachedMatrix_{};  // cr_'s transform while detached
  imaging::Image image_;             // the image that now owns the pixels, while detached
  bool drawnByOthers_ = false;
  std::optional<Rendered> rendered_;
};

// The colour as the source of `cr`, for drawing into a context (red and blue traded).
void setSourceColor(cairo_t* cr, const UIColor& color);

// Converts the pixels of a Cairo surface of one's own (ARGB32 / RGB24, premultiplied BGRA in
// memory on little-endian; not a context's) into premultiplied RGBA rows; RGB24 comes back
// fully opaque.
void copyCairoToRGBA(const unsigned char* data, int stride, int width, int height, bool opaque,
                     imaging::PixelBuffer& out);
// A Cairo image surface over `image`'s own pixels, without a copy, for drawing into a context
// (read by Cairo with red and blue traded, as contexts store them); opaque pictures come as
// RGB24. Null for the empty image. Valid while `image` lives; the caller destroys it and
// never draws into it.
cairo_surface_t* makeCairoSurface(const imaging::UIImage& image);

// scale 0 means the main screen's scale.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The innermost open context of this thread, or null.
CGContext* UIGraphicsGetCurrentContext();
imaging::Image UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

}  // namespace ui
