#include "ui/Graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/Log.h"
#include "ui/Bands.h"
#include "ui/Device.h"

namespace ui {
namespace {
thread_local std::vector<std::unique_ptr<CGContext>> tStack;

// Cairo's largest image side.
constexpr int kMaxSide = 32767;

// Writes premultiplied RGBA rows as Cairo's native-endian 0xAARRGGBB words.
void fillCairoFromRGBA(const imaging::PixelBuffer& px, unsigned char* data, int stride) {
  forEachBand(px.height, px.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* src = px.row(y);
      std::uint32_t* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < px.width; ++x, src += 4)
        dst[x] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
    }
  });
}

// Whether every alpha of `px` is 255; reads whole pixels a block at a time.
bool isOpaque(const imaging::PixelBuffer& px) {
  constexpr std::uint32_t kAlpha = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;
  const auto* words = reinterpret_cast<const std::uint32_t*>(px.bytes.data());
  const std::size_t count = px.bytes.size() / 4;
  constexpr std::size_t kBlock = 4096;
  for (std::size_t start = 0; start < count; start += kBlock) {
    std::uint32_t all = kAlpha;
    for (std::size_t i = start, end = std::min(count, start + kBlock); i < end; ++i) all &= words[i];
    if ((all & kAlpha) != kAlpha) return false;
  }
  return true;
}

// Turns Cairo's native-endian 0xAARRGGBB words into RGBA bytes where they lie; `opaque` sets
// every alpha to 255 (RGB24 leaves that byte undefined).
void cairoToRGBAInPlace(imaging::PixelBuffer& px, bool opaque) {
  const std::uint32_t forcedAlpha = opaque ? 0xFF000000u : 0u;
  forEachBand(px.height, px.width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* row = px.row(y);
      if constexpr (std::endian::native == std::endian::little) {
        // 0xAARRGGBB read as B,G,R,A bytes; R,G,B,A bytes read back as 0xAABBGGRR.
        auto* words = reinterpret_cast<std::uint32_t*>(row);
        for (int x = 0; x < px.width; ++x) {
          std::uint32_t p = words[x];
          words[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16) | forcedAlpha;
        }
      } else {
        for (int x = 0; x < px.width; ++x, row += 4) {
          std::uint32_t p;
          std::memcpy(&p, row, 4);
          row[0] = static_cast<std::uint8_t>(p >> 16);
          row[1] = static_cast<std::uint8_t>(p >> 8);
          row[2] = static_cast<std::uint8_t>(p);
          row[3] = opaque ? 255 : static_cast<std::uint8_t>(p >> 24);
        }
      }
    }
  });
}
}  // namespace

CGContext::CGContext(CGSize size, bool opaque, double scale) : size_(size), scale_(scale), opaque_(opaque) {
  pixelWidth_ = static_cast<int>(std::ceil(size.width * scale - 1e-9));
  pixelHeight_ = static_cast<int>(std::ceil(size.height * scale - 1e-9));
  if (pixelWidth_ <= 0 || pixelHeight_ <= 0 || !(scale > 0)) {
    pixelWidth_ = pixelHeight_ = 0;
    return;
  }
  auto fail = [this] {
    foundation::Log::diagnostic("ui: cannot make a " + std::to_string(pixelWidth_) + " x " +
                                std::to_string(pixelHeight_) + " drawing context");
    pixels_.reset();
    pixelWidth_ = pixelHeight_ = 0;
  };
  if (pixelWidth_ > kMaxSide || pixelHeight_ > kMaxSide) {
    fail();
    return;
  }
  try {
    // Zeroed: transparent for ARGB32, black for RGB24, as a new Cairo surface starts.
    pixels_ = std::make_shared<imaging::PixelBuffer>(pixelWidth_, pixelHeight_);
  } catch (const std::bad_alloc&) {
    fail();
    return;
  }
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, scale, scale);
  if (!attach(matrix)) fail();
}

CGContext::~CGContext() { detach(); }

bool CGContext::attach(const cairo_matrix_t& matrix) {
  const cairo_format_t format = opaque_ ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  // Both formats store 4 bytes a pixel with no row padding: the image's own layout.
  const int stride = pixelWidth_ * 4;
  if (cairo_format_stride_for_width(format, pixelWidth_) != stride) return false;
  if (!pixels_) {
    // The pixels went to image_; further drawing goes to a copy of them.
    if (!image_ || image_->isEmpty()) return false;
    try {
      pixels_ = std::make_shared<imaging::PixelBuffer>(pixelWidth_, pixelHeight_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    fillCairoFromRGBA(*image_->pixels(), pixels_->bytes.data(), stride);
    image_.reset();
  }
  surface_ = cairo_image_surface_create_for_data(pixels_->bytes.data(), format, pixelWidth_, pixelHeight_, stride);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return false;
  }
  cr_ = cairo_create(surface_);
  cairo_set_matrix(cr_, &matrix);
  return true;
}

void CGContext::detach() {
  if (cr_) {
    cairo_get_matrix(cr_, &detachedMatrix_);
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
  if (surface_) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
}

cairo_t* CGContext::renderingCairo() {
  if (!isValid()) return nullptr;
  if (!cr_ && !attach(detachedMatrix_)) return nullptr;
  return cr_;
}

cairo_t* CGContext::cairo() {
  drawnByOthers_ = true;
  rendered_.reset();
  return renderingCairo();
}

cairo_surface_t* CGContext::surface() {
  drawnByOthers_ = true;
  rendered_.reset();
  return renderingCairo() ? surface_ : nullptr;
}

imaging::Image CGContext::makeImage() {
  if (!isValid()) return imaging::UIImage::empty();
  if (!cr_) return image_ ? image_ : imaging::UIImage::empty();  // nothing drawn since the last image
  cairo_surface_flush(surface_);
  if (drawnByOthers_) {
    // Someone may still draw through the Cairo state they hold: the image gets a copy.
    auto pixels = std::make_shared<imaging::PixelBuffer>();
    copyCairoToRGBA(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_), pixelWidth_,
                    pixelHeight_, opaque_, *pixels);
    return imaging::UIImage::withPixels(std::move(pixels), scale_);
  }
  detach();
  cairoToRGBAInPlace(*pixels_, opaque_);
  image_ = imaging::UIImage::withPixels(std::move(pixels_), scale_);
  pixels_.reset();
  return image_;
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
  // An opaque picture (a photo) is drawn faster from a surface that says so.
  cairo_surface_t* surface =
      cairo_image_surface_create(isOpaque(px) ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, px.width, px.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  fillCairoFromRGBA(px, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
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
