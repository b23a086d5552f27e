#include "views/render/Pixels.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace views::paint {

static_assert(std::endian::native == std::endian::little, "Cairo's ARGB32 words are read as BGRA bytes");

cairo_surface_t* surfaceFor(const imaging::UIImage& image) {
  const auto& pixels = image.pixels();
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width, pixels->height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < pixels->height; ++y) {
    const std::uint8_t* in = pixels->row(y);
    std::uint8_t* out = data + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < pixels->width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

void swapRedBlue(imaging::PixelBuffer& pixels) {
  std::uint8_t* p = pixels.bytes.data();
  const std::size_t n = pixels.bytes.size() / 4;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    std::uint8_t r = p[0];
    p[0] = p[2];
    p[2] = r;
  }
}

void tintMonochrome(imaging::PixelBuffer& pixels) {
  std::uint8_t* p = pixels.bytes.data();
  const std::size_t n = pixels.bytes.size() / 4;
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    // Premultiplied components: their luminance is already luminance x alpha.
    unsigned lum = (54u * p[2] + 183u * p[1] + 19u * p[0] + 128u) >> 8;
    if (lum > p[3]) lum = p[3];
    std::memset(p, static_cast<int>(lum), 4);
  }
}

}  // namespace views::paint
