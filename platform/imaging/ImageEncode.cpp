// Encoding: the premultiplied pixels are turned into what each format stores (PNG: straight
// alpha, or RGB when opaque; JPEG: RGB over black), wrapped as a libvips memory image and saved
// to a buffer.
#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/Codecs.h"
#include "imaging/Start.h"
#include "imaging/VipsSupport.h"

namespace imaging {

using detail::takeVipsError;
using detail::VipsImagePtr;
using foundation::Error;
using foundation::Result;

namespace {

using Bytes = std::vector<std::uint8_t>;

bool isOpaque(const PixelBuffer& pixels) {
  const std::uint8_t* p = pixels.bytes.data();
  const std::uint8_t* end = p + pixels.bytes.size();
  for (p += 3; p < end; p += 4) {
    if (*p != 255) return false;
  }
  return true;
}

// Rounds c * 255 / a, for premultiplied c <= a; a = 0 gives 0.
inline std::uint8_t unpremultiply(unsigned c, unsigned a) {
  if (a == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
}

// The colour bands of every pixel (bands = 3), or straight RGBA (bands = 4).
Bytes storedSamples(const PixelBuffer& pixels, int bands) {
  const std::size_t count = static_cast<std::size_t>(pixels.width) * pixels.height;
  Bytes out(count * bands);
  const std::uint8_t* s = pixels.bytes.data();
  std::uint8_t* t = out.data();
  if (bands == 3) {
    for (std::size_t i = 0; i < count; ++i, s += 4, t += 3) {
      t[0] = s[0];
      t[1] = s[1];
      t[2] = s[2];
    }
    return out;
  }
  for (std::size_t i = 0; i < count; ++i, s += 4, t += 4) {
    const unsigned a = s[3];
    if (a == 255) {
      std::copy(s, s + 4, t);
    } else {
      t[0] = unpremultiply(s[0], a);
      t[1] = unpremultiply(s[1], a);
      t[2] = unpremultiply(s[2], a);
      t[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

template <class Save>
Result<Bytes> save(const char* format, const Bytes& samples, int width, int height, int bands, Save saveToBuffer) {
  if (auto started = checkStarted(); !started)
    return Error{std::string("cannot encode ") + format + ": " + started.error().message};
  VipsImagePtr image(
      vips_image_new_from_memory(samples.data(), samples.size(), width, height, bands, VIPS_FORMAT_UCHAR));
  if (!image) return Error{std::string("cannot encode ") + format + ": " + takeVipsError()};
  image->Type = VIPS_INTERPRETATION_sRGB;
  void* buffer = nullptr;
  std::size_t length = 0;
  if (saveToBuffer(image.get(), &buffer, &length) != 0) {
    return Error{std::string("cannot encode ") + format + ": " + takeVipsError()};
  }
  const auto* begin = static_cast<const std::uint8_t*>(buffer);
  Bytes bytes(begin, begin + length);
  g_free(buffer);
  return bytes;
}

}  // namespace

Result<Bytes> encodePNG(const UIImage& image, int compression) {
  if (image.isEmpty()) return Error{"cannot encode PNG: the image is empty"};
  const PixelBuffer& pixels = *image.pixels();
  const int bands = isOpaque(pixels) ? 3 : 4;
  const int level = std::clamp(compression, 0, 9);
  return save("PNG", storedSamples(pixels, bands), pixels.width, pixels.height, bands,
              [level](VipsImage* in, void** buffer, std::size_t* length) {
                return vips_pngsave_buffer(in, buffer, length, "compression", level, "interlace", FALSE, "filter",
                                           VIPS_FOREIGN_PNG_FILTER_NONE, "strip", TRUE, nullptr);
              });
}

Result<Bytes> encodeJPEG(const UIImage& image, double quality) {
  if (image.isEmpty()) return Error{"cannot encode JPEG: the image is empty"};
  const double clamped = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
  const int q = std::clamp(static_cast<int>(std::lround(clamped * 100)), 1, 100);
  const PixelBuffer& pixels = *image.pixels();
  // Premultiplied colour is the colour composited over black, so the colour bands are taken as
  // they are.
  return save("JPEG", storedSamples(pixels, 3), pixels.width, pixels.height, 3,
              [q](VipsImage* in, void** buffer, std::size_t* length) {
                return vips_jpegsave_buffer(in, buffer, length, "Q", q, "strip", TRUE, nullptr);
              });
}

}  // namespace imaging
