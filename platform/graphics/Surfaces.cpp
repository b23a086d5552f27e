/*
 * Wraps pixel buffers as Cairo image surfaces without copying, or converts between the two channel
 * orders where a copy is wanted. The in-place paths check sizes and stride before Cairo gets a
 * pointer, since Cairo cannot tell how long the buffer is. Their surfaces own no pixels, while the
 * surface of a converted copy frees its memory itself. Conversion trades red and blue and leaves
 * the premultiplied values as they are.
 */
#include "graphics/Surfaces.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/Bands.h"
#include "graphics/Clones.h"
#include "graphics/Opacity.h"

namespace graphics {

static_assert(std::endian::native == std::endian::little, "Cairo's ARGB32 words are read as B, G, R, A bytes");

namespace {

// Red and blue trade places in each pixel of a row.
VELORA_AVX2_CLONES void swapRow(const std::uint8_t* in, std::uint8_t* out, int width) {
  // Green and alpha stay in place while the two outer colour bytes cross over: 0xFF102030 becomes
  // 0xFF302010. The same step undoes itself. Going through memcpy lets the rows have any
  // alignment.
  for (int x = 0; x < width; ++x) {
    std::uint32_t p;
    std::memcpy(&p, in + 4 * x, 4);
    p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    std::memcpy(out + 4 * x, &p, 4);
  }
}

// Pixels of 4 bytes without row padding: always a stride Cairo takes for 32-bit formats, but
// asked rather than assumed.
bool takesRows(cairo_format_t format, int width) { return cairo_format_stride_for_width(format, width) == width * 4; }

}  // namespace

FontOptions textOptions() {
  FontOptions options(cairo_font_options_create());
  // Sub-pixel coverage is per channel: red and blue traded would put it on the wrong side.
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  return options;
}

Surface drawingSurface(imaging::PixelBuffer& pixels) { return drawingSurface(pixels, 0, pixels.height); }

// The surface starts at firstRow's bytes, so its row 0 is that row of the buffer and drawing is
// clipped to the band. Bands that do not overlap can therefore be drawn at the same time.
Surface drawingSurface(imaging::PixelBuffer& pixels, int firstRow, int endRow) {
  if (pixels.width <= 0 || firstRow < 0 || endRow > pixels.height || firstRow >= endRow) return nullptr;
  // The whole buffer has to be there, even for a band: Cairo would read and write past the end of
  // a short one.
  if (pixels.bytes.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) return nullptr;
  if (!takesRows(CAIRO_FORMAT_ARGB32, pixels.width)) return nullptr;
  return adoptSurface(cairo_image_surface_create_for_data(pixels.row(firstRow), CAIRO_FORMAT_ARGB32, pixels.width,
                                                          endRow - firstRow, pixels.width * 4));
}

Surface readingSurface(const imaging::PixelBuffer& pixels, Alpha alpha) {
  if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
  if (pixels.bytes.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4) return nullptr;
  if (alpha == Alpha::detect) alpha = isOpaque(pixels) ? Alpha::opaque : Alpha::asStored;
  // RGB24 has the same 32-bit layout but ignores the alpha byte. A translucent pixel read this way
  // would come out solid, in its darkened premultiplied colour.
  const cairo_format_t format = alpha == Alpha::opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  if (!takesRows(format, pixels.width)) return nullptr;
  // Cairo only reads a source surface; the pixels stay as they are.
  return adoptSurface(cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels.bytes.data()), format,
                                                          pixels.width, pixels.height, pixels.width * 4));
}

Surface readingSurface(const imaging::UIImage& image, Alpha alpha) {
  // Checked before the pixels are dereferenced below.
  if (image.isEmpty()) return nullptr;
  return readingSurface(*image.pixels(), alpha);
}

Surface cairoOrderCopy(const imaging::PixelBuffer& pixels, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > pixels.width || y + height > pixels.height) {
    return nullptr;
  }
  // Every byte is written below, so the memory is not cleared first; the surface frees it.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  auto* data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(stride) * height));
  if (!data) return nullptr;
  Surface surface = adoptSurface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride));
  // Cairo tells user data apart by the key's address, so one static key serves all surfaces.
  static cairo_user_data_key_t owner;
  // Once attached, the memory is freed with the last reference to the surface. Until then it
  // belongs to this function, which has to free it on failure.
  if (!surface || cairo_surface_set_user_data(surface.get(), &owner, data, std::free) != CAIRO_STATUS_SUCCESS) {
    std::free(data);
    return nullptr;
  }
  for (int row = 0; row < height; ++row) {
    swapRow(pixels.row(y + row) + static_cast<std::size_t>(x) * 4, data + static_cast<std::size_t>(row) * stride,
            width);
  }
  // The rows were written behind Cairo's back; this makes it drop anything it had cached of them.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

imaging::PixelBuffer fromCairoOrder(cairo_surface_t* surface, bool opaque) {
  imaging::PixelBuffer out;
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return out;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  // Other formats, such as A8, do not hold a pixel as four 8-bit channels in a 32-bit word, which
  // the loop below relies on.
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return out;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  if (!data || width <= 0 || height <= 0) return out;
  // RGB24 leaves the top byte undefined, so it must not be read as alpha.
  opaque = opaque || format == CAIRO_FORMAT_RGB24;
  out = imaging::PixelBuffer(width, height);
  // Each band writes only its own rows of the result, so the threads need no lock. With a worker
  // free, 1024 x 1024 pixels make two bands.
  forEachBand(height, width, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      std::uint8_t* dst = out.row(y);
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = src[x];  // 0xAARRGGBB
        // Shifts pick the channels by value: 0x80402010 is stored as the bytes 40, 20, 10, 80.
        dst[0] = static_cast<std::uint8_t>(p >> 16);
        dst[1] = static_cast<std::uint8_t>(p >> 8);
        dst[2] = static_cast<std::uint8_t>(p);
        dst[3] = opaque ? 255 : static_cast<std::uint8_t>(p >> 24);
        dst += 4;
      }
    }
  });
  return out;
}

}  // namespace graphics
