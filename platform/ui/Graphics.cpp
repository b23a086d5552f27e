#include "ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/Log.h"
#include "graphics/Bands.h"
#include "graphics/Color.h"
#include "graphics/Surfaces.h"
#include "ui/ContextDrawing.h"
#include "ui/Device.h"

namespace ui {
namespace {
thread_local std::vector<std::unique_ptr<CGContext>> tStack;

// Cairo's largest image side.
constexpr int kMaxSide = 32767;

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
  auto fail = [&] {
    foundation::Log::diagnostic("ui: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                                " drawing context");
    drawing_.reset();
  };
  if (width > kMaxSide || height > kMaxSide) {
    fail();
    return;
  }
  try {
    drawing_ = std::make_unique<Drawing>();
    drawing_->pixels = imaging::PixelBuffer(width, height);  // clear: a transparent start
  } catch (const std::bad_alloc&) {
    fail();
    return;
  }
  // An opaque context starts opaque black, and the toolkit only ever draws opaque colour over
  // it, so its alpha stays 255.
  if (opaque_) makeOpaque(drawing_->pixels);
  drawing_->surface = graphics::drawingSurface(drawing_->pixels);
  drawing_->cr = drawing_->surface ? graphics::makeContext(drawing_->surface.get()) : nullptr;
  if (!drawing_->cr) {
    fail();
    return;
  }
  cairo_scale(drawing_->cr.get(), scale, scale);
}

CGContext::~CGContext() = default;

cairo_t* CGContext::cairo() const { return drawing_ ? drawing_->cr.get() : nullptr; }
cairo_surface_t* CGContext::surface() const { return drawing_ ? drawing_->surface.get() : nullptr; }
int CGContext::pixelWidth() const { return drawing_ ? drawing_->pixels.width : 0; }
int CGContext::pixelHeight() const { return drawing_ ? drawing_->pixels.height : 0; }

imaging::Image CGContext::makeImage() {
  if (!drawing_) return imaging::UIImage::empty();
  cairo_surface_flush(drawing_->surface.get());
  auto copy = std::make_shared<imaging::PixelBuffer>(drawing_->pixels);
  // Whatever operator drawing of one's own used, an opaque context reads back opaque.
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
