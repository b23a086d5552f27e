#include "capture/FrameSource.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"
#include "ui/Graphics.h"
#include "ui/ImageView.h"

namespace capture {
namespace {

imaging::Image fromSurface(cairo_surface_t* surface, int w, int h) {
  cairo_surface_flush(surface);
  auto pixels = std::make_shared<imaging::PixelBuffer>();
  ui::copyCairoToRGBA(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), w, h, true,
                      *pixels);
  return imaging::UIImage::withPixels(std::move(pixels), 1.0);
}

// The centre crop of `image` with the shape of w x h, scaled to w x h. Only the cropped
// pixels are converted for Cairo, so a large landscape photo costs less memory.
imaging::Image cropScale(const imaging::UIImage& image, int w, int h) {
  const int iw = image.pixelWidth(), ih = image.pixelHeight();
  int cw = iw, ch = ih;
  if (static_cast<long>(iw) * h > static_cast<long>(ih) * w)
    cw = std::max(1, static_cast<int>(static_cast<long>(ih) * w / h));
  else
    ch = std::max(1, static_cast<int>(static_cast<long>(iw) * h / w));
  const int cx = (iw - cw) / 2, cy = (ih - ch) / 2;
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
  if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(source);
    return imaging::UIImage::empty();
  }
  unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int y = 0; y < ch; ++y) {
    const std::uint8_t* src = image.pixels()->row(cy + y) + static_cast<std::size_t>(cx) * 4;
    auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < cw; ++x, src += 4)
      dst[x] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
  }
  cairo_surface_mark_dirty(source);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(target);
  ui::drawImageSurface(cr, source, cw, ch, ui::CGRect{0, 0, double(w), double(h)}, ui::UIViewContentMode::scaleToFill);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  imaging::Image out = fromSurface(target, w, h);
  cairo_surface_destroy(target);
  return out;
}

// A sky, a ground, a sun that crosses the picture every 8 seconds and a grid, at w x h.
imaging::Image scene(int w, int h, double t) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, w / 300.0, h / 400.0);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 260);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.20, 0.45, 0.85);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.75, 0.88, 0.98);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  double phase = std::fmod(t, 8.0) / 8.0;
  cairo_set_source_rgb(cr, 1.0, 0.82, 0.25);
  cairo_arc(cr, 30 + 240 * phase, 120 - 70 * std::sin(phase * M_PI), 28, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.22, 0.55, 0.25);
  cairo_rectangle(cr, 0, 260, 300, 140);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
  cairo_set_line_width(cr, 1);
  for (int x = 0; x <= 300; x += 50) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, 400);
  }
  for (int y = 0; y <= 400; y += 50) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, 300, y);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  imaging::Image out = fromSurface(target, w, h);
  cairo_surface_destroy(target);
  return out;
}
}  // namespace

imaging::Image applyExposureBias(const imaging::Image& image, float bias) {
  if (!image || image->isEmpty() || bias == 0 || !std::isfinite(bias)) return image;
  double gain = std::pow(2.0, static_cast<double>(bias));
  std::uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(std::clamp(std::lround(i * gain), 0L, 255L));
  auto pixels = std::make_shared<imaging::PixelBuffer>(*image->pixels());
  for (std::size_t i = 0; i < pixels->bytes.size(); i += 4) {
    std::uint8_t a = pixels->bytes[i + 3];
    for (int c = 0; c < 3; ++c) pixels->bytes[i + c] = std::min(table[pixels->bytes[i + c]], a);
  }
  return imaging::UIImage::withPixels(std::move(pixels), image->scale());
}

FrameSource::FrameSource(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

void FrameSource::load() const {
  std::call_once(loaded_, [this] {
    if (!file_) return;
    auto decoded = imaging::decodeImageFile(*file_);
    if (!decoded || (*decoded)->isEmpty()) {
      foundation::Log::diagnostic(
          "capture: " + (decoded ? file_->string() + ": empty image" : decoded.error().message) +
          "; the camera shows the generated scene");
      return;
    }
    imaging::Image photo = std::move(*decoded);
    still_ = cropScale(*photo, kStillWidth, kStillHeight);
    photo.reset();
    preview_ = cropScale(*still_, kPreviewWidth, kPreviewHeight);
  });
}

imaging::Image FrameSource::frame(bool full, float bias) const {
  load();
  imaging::Image base = full ? still_ : preview_;
  if (!base || base->isEmpty()) {
    double t = foundation::Clock::now().secondsSince1970;
    base = full ? scene(kStillWidth, kStillHeight, t) : scene(kPreviewWidth, kPreviewHeight, t);
  }
  return applyExposureBias(base, bias);
}

}  // namespace capture
