/*
 * Produces a camera's pictures from an image file or, without a usable one, from a drawn scene
 * that moves with the clock. The first frame request loads the file and keeps a still and a
 * preview crop, which later requests reuse; the scene is drawn anew each time. Exposure bias comes
 * last and works on a copy, so the kept pictures stay unbiased.
 */
#include "capture/FrameSource.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "graphics/Handles.h"
#include "graphics/Surfaces.h"
#include "imaging/Codecs.h"
#include "ui/ImageView.h"

namespace capture {
namespace {

imaging::Image fromSurface(cairo_surface_t* surface) {
  return imaging::UIImage::withPixels(std::make_shared<imaging::PixelBuffer>(graphics::fromCairoOrder(surface, true)),
                                      1.0);
}

// The centre crop of `image` with the shape of w x h, scaled to w x h. Only the cropped
// pixels are converted for Cairo, so a large landscape photo costs less memory.
imaging::Image cropScale(const imaging::UIImage& image, int w, int h) {
  const int iw = image.pixelWidth(), ih = image.pixelHeight();
  int cw = iw, ch = ih;
  // Compares the two shapes by cross-multiplying, which avoids rounding. For a 4000 x 3000 image
  // and a 300 x 400 target, 1,600,000 > 900,000, so the width is cut: cw = 3000 * 300 / 400 =
  // 2250, ch stays 3000 and cx = 875. The minimum of 1 keeps a very long, thin image from giving
  // an empty crop.
  if (static_cast<long>(iw) * h > static_cast<long>(ih) * w)
    cw = std::max(1, static_cast<int>(static_cast<long>(ih) * w / h));
  else
    ch = std::max(1, static_cast<int>(static_cast<long>(iw) * h / w));
  const int cx = (iw - cw) / 2, cy = (ih - ch) / 2;
  graphics::Surface source = graphics::cairoOrderCopy(*image.pixels(), cx, cy, cw, ch);
  graphics::Surface target = graphics::makeImageSurface(CAIRO_FORMAT_RGB24, w, h);
  graphics::Context cr = source && target ? graphics::makeContext(target.get()) : nullptr;
  if (!cr) return imaging::UIImage::empty();
  ui::drawImageSurface(cr.get(), source.get(), cw, ch, ui::CGRect{0, 0, double(w), double(h)},
                       ui::UIViewContentMode::scaleToFill);
  cr.reset();
  return fromSurface(target.get());
}

// A sky, a ground, a sun that crosses the picture every 8 seconds and a grid, at w x h.
imaging::Image scene(int w, int h, double t) {
  graphics::Surface surface = graphics::makeImageSurface(CAIRO_FORMAT_RGB24, w, h);
  graphics::Context context = surface ? graphics::makeContext(surface.get()) : nullptr;
  if (!context) return imaging::UIImage::empty();
  cairo_t* cr = context.get();
  // A picture of its own in Cairo's channel order, converted to ours once drawn.
  cairo_scale(cr, w / 300.0, h / 400.0);
  // From here on coordinates are in a 300 x 400 space, whatever w and h are. The gradient ends at
  // y = 260, where the ground begins.
  graphics::Pattern sky(cairo_pattern_create_linear(0, 0, 0, 260));
  cairo_pattern_add_color_stop_rgb(sky.get(), 0, 0.20, 0.45, 0.85);
  cairo_pattern_add_color_stop_rgb(sky.get(), 1, 0.75, 0.88, 0.98);
  cairo_set_source(cr, sky.get());
  cairo_paint(cr);
  // The phase runs from 0 up to 1 and starts over. At t = 2 it is 0.25, which puts the sun at x =
  // 90, y = about 70.5; at t = 4 it is at the top of its arc, x = 150, y = 50.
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
  // One stroke draws the whole grid, so the translucent lines do not get brighter where they
  // cross.
  cairo_stroke(cr);
  context.reset();
  return fromSurface(surface.get());
}
}  // namespace

imaging::Image applyExposureBias(const imaging::Image& image, float bias) {
  // With nothing to change the same image object is returned, not a copy. The finite test keeps
  // NaN and infinity out of the gain.
  if (!image || image->isEmpty() || bias == 0 || !std::isfinite(bias)) return image;
  // One EV doubles or halves the values: at +1 a byte of 100 becomes 200 and 200 is clamped to
  // 255; at -1, 100 becomes 50. The table does this sum once per byte value instead of once per
  // pixel.
  double gain = std::pow(2.0, static_cast<double>(bias));
  std::uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(std::clamp(std::lround(i * gain), 0L, 255L));
  auto pixels = std::make_shared<imaging::PixelBuffer>(*image->pixels());
  for (std::size_t i = 0; i < pixels->bytes.size(); i += 4) {
    std::uint8_t a = pixels->bytes[i + 3];
    // Alpha is left alone and caps the colours, as premultiplied pixels require: with alpha 128, a
    // 100 doubled to 200 is stored as 128.
    for (int c = 0; c < 3; ++c) pixels->bytes[i + c] = std::min(table[pixels->bytes[i + c]], a);
  }
  return imaging::UIImage::withPixels(std::move(pixels), image->scale());
}

FrameSource::FrameSource(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

void FrameSource::load() const {
  // Threads that ask for a first frame together wait for one load. A file that cannot be decoded
  // is reported once and not tried again.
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
    // The full-size photo is let go before the preview is made, and the preview is cut from the
    // smaller still.
    photo.reset();
    preview_ = cropScale(*still_, kPreviewWidth, kPreviewHeight);
  });
}

imaging::Image FrameSource::frame(bool full, float bias) const {
  load();
  imaging::Image base = full ? still_ : preview_;
  // Reached without a file, after a failed load, or when a crop came out empty. Still and preview
  // are judged separately, and the scene takes its time from the clock at this call.
  if (!base || base->isEmpty()) {
    double t = foundation::Clock::now().secondsSince1970;
    base = full ? scene(kStillWidth, kStillHeight, t) : scene(kPreviewWidth, kPreviewHeight, t);
  }
  return applyExposureBias(base, bias);
}

}  // namespace capture
