#include "ui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "ui/Bands.h"
#include "ui/Device.h"

namespace ui {
namespace {
thread_local std::vector<std::unique_ptr<CGContext>> tStack;
}

CGContext::CGContext(CGSize size, bool opaque, double scale) : size_(size), scale_(scale), opaque_(opaque) {
  pixelWidth_ = static_cast<int>(std::ceil(size.width * scale - 1e-9));
  pixelHeight_ = static_cast<int>(std::ceil(size.height * scale - 1e-9));
  if (pixelWidth_ <= 0 || pixelHeight_ <= 0 || !(scale > 0)) {
    pixelWidth_ = pixelHeight_ = 0;
    return;
  }
  surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    foundation::Log::diagnostic("ui: cannot make a " + std::to_string(pixelWidth_) + " x " +
                                std::to_string(pixelHeight_) + " drawing context");
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    pixelWidth_ = pixelHeight_ = 0;
    return;
  }
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale, scale);
}

CGContext::~CGContext() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

imaging::Image CGContext::makeImage() const {
  if (!surface_) return imaging::UIImage::empty();
  cairo_surface_flush(surface_);
  auto pixels = std::make_shared<imaging::PixelBuffer>();
  copyCairoToRGBA(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_), pixelWidth_,
                  pixelHeight_, opaque_, *pixels);
  return imaging::UIImage::withPixels(std::move(pixels), scale_);
}

void copyCairoToRGBA(const unsigned char* data, int stride, int width, int height, bool opaque,
                     imaging::PixelBuffer& out) {
  out.width = width;
  out.height = height;
  out.bytes.resize(static_cast<std::size_t>(width) * height * 4);
  forEachBand(height, width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      std::uint8_t* dst = out.row(y);
      for (int x = 0; x < width; ++x) {
        std::uint32_t p = src[x];  // native-endian 0xAARRGGBB
        dst[0] = static_cast<std::uint8_t>(p >> 16);
        dst[1] = static_cast<std::uint8_t>(p >> 8);
        dst[2] = static_cast<std::uint8_t>(p);
        dst[3] = opaque ? 255 : static_cast<std::uint8_t>(p >> 24);
        dst += 4;
      }
    }
  });
}

cairo_surface_t* makeCairoSurface(const imaging::UIImage& image) {
  if (image.isEmpty()) return nullptr;
  const imaging::PixelBuffer& px = *image.pixels();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  forEachBand(px.height, px.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* src = px.row(y);
      std::uint32_t* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < px.width; ++x, src += 4)
        dst[x] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
    }
  });
  cairo_surface_mark_dirty(surface);
  return surface;
}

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
