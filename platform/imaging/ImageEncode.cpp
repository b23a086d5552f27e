// Encoding: the premultiplied pixels are turned into what each format stores. JPEG takes the
// colour bands as they are (the colour over black), straight from the picture, with our
// libjpeg-turbo encoder; PNG, TIFF and WebP get straight alpha, or RGB when opaque: a PNG without
// metadata is written with libpng, the rest by the heavy codecs (libvips, loaded on first need).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "imaging/Codecs.h"
#include "imaging/Exif.h"
#include "imaging/HeavyCodecs.h"
#include "imaging/JpegEncode.h"
#include "imaging/PngEncode.h"

namespace imaging {

using detail::jpegQuality;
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

bool hasBlocks(const ImageMetadata* metadata) {
  return metadata && (!metadata->exif.empty() || !metadata->xmp.empty());
}

// The pixels as PNG, TIFF and WebP store them: straight alpha, or RGB when every pixel is opaque.
// A PNG without metadata is written with libpng here; everything else by the heavy codecs
// (libvips, loaded on first need).
Result<Bytes> saveImage(ImageFormat format, const PixelBuffer& pixels, const detail::SaveSettings& settings,
                        const ImageMetadata* metadata = nullptr) {
  const int bands = isOpaque(pixels) ? 3 : 4;
  const Bytes samples = storedSamples(pixels, bands);
  if (format == ImageFormat::png && !hasBlocks(metadata))
    return detail::encodePngSamples(samples.data(), pixels.width, pixels.height, bands, settings.pngCompression);
  auto codecs = detail::heavyCodecs();
  if (!codecs) return Error{std::string("cannot encode ") + formatName(format) + ": " + codecs.error().message};
  return (*codecs)->save(format, samples.data(), pixels.width, pixels.height, bands, settings, metadata);
}

// JPEG straight from the premultiplied pixels (their colour bands are the colour over black),
// with the metadata's EXIF made true for the upright picture and its XMP.
Result<Bytes> writeJpeg(const PixelBuffer& pixels, int quality, const ImageMetadata* metadata) {
  static constexpr std::string_view kExifStart{"Exif\0\0", 6};
  static constexpr std::string_view kXmpStart{"http://ns.adobe.com/xap/1.0/\0", 29};
  const auto startsWith = [](const Bytes& bytes, std::string_view start) {
    return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
  };
  const auto withStart = [&](const Bytes& bytes, std::string_view start) {
    if (startsWith(bytes, start)) return bytes;
    Bytes out(start.begin(), start.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  };
  std::vector<Bytes> segments;
  if (metadata && !metadata->exif.empty()) {
    segments.push_back(
        detail::exifForUprightPicture(withStart(metadata->exif, kExifStart), pixels.width, pixels.height));
  }
  if (metadata && !metadata->xmp.empty()) segments.push_back(withStart(metadata->xmp, kXmpStart));
  const std::vector<std::span<const std::uint8_t>> app1(segments.begin(), segments.end());
  detail::JpegEncoder encoder;
  encoder.start(pixels.width, pixels.height, quality, app1);
  encoder.write(pixels.bytes.data(), pixels.height);
  return encoder.finish();
}

}  // namespace

std::optional<ImageFormat> imageFormatForFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return ImageFormat::png;
  if (extension == ".jpg" || extension == ".jpeg") return ImageFormat::jpeg;
  if (extension == ".tif" || extension == ".tiff") return ImageFormat::tiff;
  if (extension == ".webp") return ImageFormat::webp;
  return std::nullopt;
}

Result<Bytes> encodeImage(const UIImage& image, ImageFormat format, const EncodeOptions& options) {
  if (image.isEmpty()) return Error{"cannot encode the image: it is empty"};
  const PixelBuffer& pixels = *image.pixels();
  const int q = jpegQuality(options.quality);
  const ImageMetadata* metadata = options.metadata;
  switch (format) {
    case ImageFormat::png:
      return saveImage(format, pixels, detail::SaveSettings{}, metadata);
    case ImageFormat::jpeg:
      return writeJpeg(pixels, q, metadata);
    case ImageFormat::tiff:
      return saveImage(format, pixels, detail::SaveSettings{}, metadata);
    case ImageFormat::webp:
      return saveImage(format, pixels, detail::SaveSettings{.quality = q, .lossless = options.lossless}, metadata);
  }
  return Error{"cannot encode the image: unknown format"};
}

Result<Bytes> encodePNG(const UIImage& image, int compression) {
  if (image.isEmpty()) return Error{"cannot encode PNG: the image is empty"};
  const int level = std::clamp(compression, 0, 9);
  return saveImage(ImageFormat::png, *image.pixels(), detail::SaveSettings{.pngCompression = level, .plainPng = true});
}

Result<Bytes> encodeJPEG(const UIImage& image, double quality) {
  if (image.isEmpty()) return Error{"cannot encode JPEG: the image is empty"};
  return writeJpeg(*image.pixels(), jpegQuality(quality), nullptr);
}

}  // namespace imaging
