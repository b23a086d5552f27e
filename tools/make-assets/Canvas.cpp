/*
 * Sets up a Cairo ARGB32 surface with its drawing context and turns the result into a platform
 * image. Drawing goes through cr(); image() then copies the pixels, so the returned image keeps
 * its own memory and outlives the canvas.
 */
#include "Canvas.h"

#include <cstdio>
#include <cstring>

namespace assets {

// Scales 8-bit channels to 0..1: "#FF8C1A" gives 255, 140, 26, so about 1.0, 0.55, 0.10. A channel
// that does not parse stays 0.
Colour hex(const char* text, double alpha) {
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(text, "#%02x%02x%02x", &r, &g, &b);
  return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

imaging::Image Canvas::image() const {
  // Cairo may hold back drawing, so flush before reading its memory directly.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  // Rows can be padded, hence stride rather than width * 4.
  const int stride = cairo_image_surface_get_stride(surface_);
  auto pixels = std::make_shared<imaging::PixelBuffer>(width_, height_);
  for (int y = 0; y < height_; ++y) {
    // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word per pixel.
    const auto* source = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    std::uint8_t* target = pixels->row(y);
    for (int x = 0; x < width_; ++x, target += 4) {
      const std::uint32_t argb = source[x];
      target[0] = static_cast<std::uint8_t>(argb >> 16);
      target[1] = static_cast<std::uint8_t>(argb >> 8);
      target[2] = static_cast<std::uint8_t>(argb);
      target[3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return imaging::UIImage::withPixels(std::move(pixels));
}

}  // namespace assets
