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
#include "ui/PixelRecycling.h"

namespace ui {
namespace {
thread_local std::vector<std::unique_ptr<CGContext>> tStack;

// Cairo's largest image side.
constexpr int kMaxSide = 32767;

// The alpha byte (index 3 of a pixel) within a pixel read as one native word.
constexpr std::uint32_t kAlphaBits = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

// Sets every pixel of `px` to `word`, in bands.
void fillPixels(imaging::PixelBuffer& px, std::uint32_t word) {
  forEachBand(px.height, px.width, [&](int y0, int y1) {
    auto* begin = reinterpret_cast<std::uint32_t*>(px.row(y0));
    std::fill(begin, begin + static_cast<std::size_t>(y1 - y0) * px.width, word);
  });
}

// Sets every alpha of `px` to 255, in bands.
void makeOpaque(imaging::PixelBuffer& px) {
  forEachBand(px.height, px.width, [&](int y0, int y1) {
    auto* words = reinterpret_cast<std::uint32_t*>(px.row(y0));
    for (std::size_t i = 0, n = static_cast<std::size_t>(y1 - y0) * px.width; i < n; ++i) words[i] |= kAlphaBits;
  });
}

// Whether every alpha of `px` is 255; reads whole pixels a block at a time.
bool isOpaque(const imaging::PixelBuffer& px) {
  const auto* words = reinterpret_cast<const std::uint32_t*>(px.bytes.data());
  const std::size_t count = px.bytes.size() / 4;
  constexpr std::size_t kBlock = 4096;
  for (std::size_t start = 0; start < count; start += kBlock) {
    std::uint32_t all = kAlphaBits;
    for (std::size_t i = start, end = std::min(count, start + kBlock); i < end; ++i) all &= words[i];
    if ((all & kAlphaBits) != kAlphaBits) return false;
  }
  return true;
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
  bool recycled = false;
  try {
    pixels_ = takePixelBuffer(pixelWidth_, pixelHeight_, recycled);
  } catch (const std::bad_alloc&) {
    fail();
    return;
  }
  // A new buffer is zero, the starting value of a transparent context; anything else is set
  // when the first drawing needs it.
  unset_ = recycled || opaque_;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, scale, scale);
  if (!attach(matrix)) fail();
}

CGContext::~CGContext() { detach(); }

bool CGContext::attach(const cairo_matrix_t& matrix) {
  // Both kinds of context draw in ARGB32: 4 bytes a pixel with no row padding, the image's
  // own layout. An opaque one starts opaque black and only ever has opaque colour drawn
  // over it by the toolkit, so its alpha stays 255.
  const int stride = pixelWidth_ * 4;
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelWidth_) != stride) return false;
  if (!pixels_) {
    // The pixels went to image_; further drawing goes to a copy of them.
    if (!image_ || image_->isEmpty()) return false;
    bool recycled = false;
    try {
      pixels_ = takePixelBuffer(pixelWidth_, pixelHeight_, recycled);
    } catch (const std::bad_alloc&) {
      return false;
    }
    pixels_->bytes = image_->pixels()->bytes;
    unset_ = false;
    image_.reset();
  }
  surface_ = cairo_image_surface_create_for_data(pixels_->bytes.data(), CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_,
                                                 stride);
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

void CGContext::willDraw(bool coversEverything) {
  if (!unset_ || !pixels_) return;
  unset_ = false;
  if (coversEverything) return;
  cairo_surface_flush(surface_);
  fillPixels(*pixels_, opaque_ ? kAlphaBits : 0u);  // opaque black, or transparent
  cairo_surface_mark_dirty(surface_);
}

cairo_t* CGContext::cairo() {
  drawnByOthers_ = true;
  rendered_.reset();
  cairo_t* cr = renderingCairo();
  if (cr) willDraw(false);
  return cr;
}

cairo_surface_t* CGContext::surface() { return cairo() ? surface_ : nullptr; }

imaging::Image CGContext::makeImage() {
  if (!isValid()) return imaging::UIImage::empty();
  if (!cr_) return image_ ? image_ : imaging::UIImage::empty();  // nothing drawn since the last image
  willDraw(false);
  cairo_surface_flush(surface_);
  if (drawnByOthers_) {
    // Someone may still draw through the Cairo state they hold: the image gets a copy, and
    // whatever operator they used, an opaque context reads back opaque.
    auto copy = std::make_shared<imaging::PixelBuffer>(*pixels_);
    if (opaque_) makeOpaque(*copy);
    return imaging::UIImage::withPixels(std::move(copy), scale_);
  }
  detach();
  image_ = imaging::UIImage::withPixels(shareRecycled(std::move(pixels_)), scale_);
  return image_;
}

void setSourceColor(cairo_t* cr, const UIColor& color) {
  cairo_set_source_rgba(cr, color.blue, color.green, color.red, color.alpha);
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
  const cairo_format_t format = isOpaque(px) ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  if (cairo_format_stride_for_width(format, px.width) != px.width * 4) return nullptr;
  // Cairo only reads a source surface; the pixels stay as the image has them.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(px.bytes.data()), format,
                                                                 px.width, px.height, px.width * 4);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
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
