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

// The centre 3:4 portrait crop of `image`, scaled to w x h.
imaging::Image cropScale(const imaging::UIImage& image, int w, int h) {
  cairo_surface_t* source = ui::makeCairoSurface(image);
  if (!source) return imaging::UIImage::empty();
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(target);
  ui::drawImageSurface(cr, source, image.pixelWidth(), image.pixelHeight(), ui::CGRect{0, 0, double(w), double(h)},
                       ui::UIViewContentMode::scaleAspectFill);
  cairo_destroy(cr);
  imaging::Image out = fromSurface(target, w, h);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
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
      foundation::Log::diagnostic("capture: " + (decoded ? file_->string() + ": empty image" : decoded.error().message) +
                                  "; the camera shows the generated scene");
      return;
    }
    still_ = cropScale(**decoded, kStillWidth, kStillHeight);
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
