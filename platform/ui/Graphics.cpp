#include "ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "graphics/Bands.h"
#include "graphics/Color.h"
#include "ui/ContextDrawing.h"
#include "ui/Device.h"

namespace ui {
namespace {
thread_local std::vector<std::unique_ptr<CGContext>> tStack;

// The alpha byte (index 3 of a pixel) within a pixel read as one little-endian word.
constexpr std::uint32_t kAlphaBits = 0xFF000000u;

// Sets every alpha of `px` to 255, in bands.
void makeOpaque(imaging::PixelBuffer& px) {
  graphics::forEachBand(px.height, px.width, [&](int y0, int y1) {
    auto* words = reinterpret_cast<std::uint32_t*>(px.row(y0));
    for (std::size_t i = 0, n = static_cast<std::size_t>(y1 - y0) * px.width; i < n; ++i) words[i] |= kAlphaBits;
  });
}
}  // namespace

CGContext::CGContext(CGSize size, bool opaque, double scale) : size_(size), scale_(scale), opaque_(opaque) {
  const int width = static_cast<int>(std::ceil(size.width * scale - 1e-9));
  const int height = static_cast<int>(std::ceil(size.height * scale - 1e-9));
  if (width <= 0 || height <= 0 || !(scale > 0)) return;
  // An opaque context starts opaque black, and the toolkit only ever draws opaque colour over
  // it, so its alpha stays 255; any other starts clear.
  drawing_.reset(new Drawing{graphics::Canvas(
      width, height, opaque_ ? graphics::Canvas::Start::opaqueBlack : graphics::Canvas::Start::clear)});
  if (!drawing_->canvas.isValid()) {
    foundation::Log::diagnostic("ui: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                                " drawing context");
    drawing_.reset();
    return;
  }
  cairo_scale(drawing_->canvas.state(), scale, scale);
}

CGContext::~CGContext() = default;

cairo_t* CGContext::drawingState() { return drawing_ ? drawing_->canvas.state() : nullptr; }

cairo_t* CGContext::cairo() {
  if (!drawing_) return nullptr;
  drawing_->handedOut = true;
  return drawing_->canvas.state();
}

void CGContext::fill(const UIColor& color) {
  cairo_t* cr = drawingState();
  if (!cr) return;
  graphics::setSourceColor(cr, color);
  cairo_paint(cr);
}

cairo_surface_t* CGContext::surface() { return cairo() ? drawing_->canvas.surface() : nullptr; }
int CGContext::pixelWidth() const { return drawing_ ? drawing_->canvas.width() : 0; }
int CGContext::pixelHeight() const { return drawing_ ? drawing_->canvas.height() : 0; }

imaging::Image CGContext::makeImage() {
  if (!drawing_) return imaging::UIImage::empty();
  std::shared_ptr<const imaging::PixelBuffer> pixels = drawing_->canvas.share();
  if (!drawing_->handedOut || !pixels) return imaging::UIImage::withPixels(std::move(pixels), scale_);
  // Someone may still draw through the state they hold: the image gets a copy, and whatever
  // operator they used, an opaque context reads back opaque.
  auto copy = std::make_shared<imaging::PixelBuffer>(*pixels);
  if (opaque_) makeOpaque(*copy);
  return imaging::UIImage::withPixels(std::move(copy), scale_);
}

void setSourceColor(cairo_t* cr, const UIColor& color) { graphics::setSourceColor(cr, color); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
  if (!(scale > 0)) scale = UIScreen::mainScreen().scale();
  tStack.push_back(std::make_unique<CGContext>(size, opaque, scale));
}

CGContext* UIGraphicsGetCurrentContext() {
  if (tStack.empty() || !tStack.back()->isValid()) return nullptr;
  return tStack.back().get();
}

imaging::Image UIGraphicsGetImageFromCurrentImageContext() {
  if (tStack.empty()) return imaging::UIImage::empty();
  return tStack.back()->makeImage();
}

void UIGraphicsEndImageContext() {
  if (!tStack.empty()) tStack.pop_back();
}

}  // namespace ui
