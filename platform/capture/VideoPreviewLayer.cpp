/*
 * Shows a session's camera picture in two steps: willRender takes a frame before rendering, and
 * drawInContext paints black, then lays that frame over it, scaled as the gravity asks. The black
 * stays visible in the bars of an aspect fit.
 */
#include "capture/VideoPreviewLayer.h"

#include "graphics/Surfaces.h"
#include "ui/Graphics.h"
#include "ui/ImageView.h"

namespace capture {

void AVCaptureVideoPreviewLayer::willRender() const { renderFrame_ = session_ ? session_->previewFrame() : nullptr; }

void AVCaptureVideoPreviewLayer::drawInContext(cairo_t* cr) const {
  ui::CGRect b = bounds();
  ui::setSourceColor(cr, ui::UIColor::blackColor());
  cairo_rectangle(cr, b.x, b.y, b.width, b.height);
  cairo_fill(cr);
  // Without a frame kept by willRender, the session is asked again, so drawing alone still shows a
  // picture.
  imaging::Image frame = renderFrame_ ? renderFrame_ : session_ ? session_->previewFrame() : nullptr;
  if (!frame || frame->isEmpty()) return;
  graphics::Surface surface = graphics::readingSurface(*frame, graphics::Alpha::detect);
  if (!surface) return;
  ui::UIViewContentMode mode = gravity_ == AVLayerVideoGravityResize ? ui::UIViewContentMode::scaleToFill
                               : gravity_ == AVLayerVideoGravityResizeAspectFill
                                   ? ui::UIViewContentMode::scaleAspectFill
                                   : ui::UIViewContentMode::scaleAspectFit;
  ui::drawImageSurface(cr, surface.get(), frame->pixelWidth(), frame->pixelHeight(), b, mode);
}

}  // namespace capture
