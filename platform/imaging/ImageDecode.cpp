// Decoding: plain PNGs straight through libpng (PngDecode.cpp); everything else through libvips:
// open lazily (header only), check the pixel limit, then build one pipeline that ends in sRGB
// 8-bit with 3 or 4 bands and pull it into the image a strip at a time, premultiplying as it
// comes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "imaging/Codecs.h"
#include "imaging/PngDecode.h"
#include "imaging/Start.h"
#include "imaging/VipsSupport.h"

namespace imaging {

using detail::takeVipsError;
using detail::VipsImagePtr;
using detail::VipsSourcePtr;
using foundation::Error;
using foundation::Result;

namespace {

// Opens the encoded image again from its start; `random` asks for random access (needed to
// rotate), otherwise the loader may decode top to bottom only.
using Opener = std::function<VipsImagePtr(bool random)>;

VipsImagePtr openSource(VipsSource* source, bool random) {
  VipsImage* image =
      vips_image_new_from_source(source, "", "access", random ? VIPS_ACCESS_RANDOM : VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                 VIPS_FAIL_ON_ERROR, nullptr);
  return VipsImagePtr(image);
}

int orientationOf(VipsImage* image) {
  int orientation = 1;
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
    vips_error_clear();
    orientation = 1;
  }
  return orientation;
}

// One step of the pipeline: replaces `image` with the step's output, or gives libvips' error.
template <class Step>
bool apply(VipsImagePtr& image, Step step) {
  VipsImage* out = nullptr;
  if (step(image.get(), &out) != 0) return false;
  image.reset(out);
  return true;
}

// Brings any loaded image to sRGB, 8 bits, 3 (opaque) or 4 (RGBA) bands.
bool toSRGB8(VipsImagePtr& image) {
  if (vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME)) {
    // A profile that lcms cannot use is ignored: the pixels are then taken as they are.
    if (!apply(image, [](VipsImage* in, VipsImage** out) {
          return vips_icc_transform(in, out, "srgb", "embedded", TRUE, "depth", 8, nullptr);
        })) {
      vips_error_clear();
    }
  }
  if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB || image->BandFmt != VIPS_FORMAT_UCHAR) {
    if (!apply(image, [](VipsImage* in, VipsImage** out) {
          return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        })) {
      return false;
    }
  }
  if (image->BandFmt != VIPS_FORMAT_UCHAR &&
      !apply(image, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); })) {
    return false;
  }
  if (image->Bands > 4 &&
      !apply(image, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 4, nullptr); })) {
    return false;
  }
  if (image->Bands != 3 && image->Bands != 4) {
    vips_error("decode", "%d bands after conversion to sRGB", image->Bands);
    return false;
  }
  return true;
}

// One row of `width` pixels with 3 or 4 bands into premultiplied RGBA.
void fillRow(const std::uint8_t* source, int bands, int width, std::uint8_t* target) {
  if (bands == 3) {
    for (int i = 0; i < width; ++i, source += 3, target += 4) {
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
      target[3] = 255;
    }
    return;
  }
  for (int i = 0; i < width; ++i, source += 4, target += 4) {
    const unsigned a = source[3];
    if (a == 255) {
      std::memcpy(target, source, 4);
    } else {
      target[0] = detail::premultipliedChannel(source[0], a);
      target[1] = detail::premultipliedChannel(source[1], a);
      target[2] = detail::premultipliedChannel(source[2], a);
      target[3] = static_cast<std::uint8_t>(a);
    }
  }
}

// Pulls the pipeline's pixels a strip of rows at a time, top to bottom (the order a sequential
// loader needs), straight into `pixels`: a decode holds the image and one strip, never a second
// copy of the whole picture. False, with libvips' error recorded, when a strip fails.
bool readInto(VipsImage* image, PixelBuffer& pixels) {
  constexpr int kStripRows = 64;
  std::unique_ptr<VipsRegion, detail::VipsObjectUnref> region(vips_region_new(image));
  if (!region) return false;
  const int bands = image->Bands;
  for (int top = 0; top < pixels.height; top += kStripRows) {
    VipsRect strip{0, top, pixels.width, std::min(kStripRows, pixels.height - top)};
    if (vips_region_prepare(region.get(), &strip) != 0) return false;
    for (int y = top; y < top + strip.height; ++y) {
      fillRow(reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region.get(), 0, y)), bands, pixels.width,
              pixels.row(y));
    }
  }
  return true;
}

Result<Image> decode(const std::string& what, const Opener& open, DecodeOptions options) {
  if (auto started = checkStarted(); !started) return Error{what + ": cannot decode: " + started.error().message};
  VipsImagePtr image = open(false);
  if (!image) return Error{what + ": cannot decode: " + takeVipsError()};

  const std::uint64_t width = static_cast<std::uint64_t>(vips_image_get_width(image.get()));
  const std::uint64_t height = static_cast<std::uint64_t>(vips_image_get_height(image.get()));
  if (auto refusal = detail::overPixelLimit(what, width, height)) return Error{*refusal};

  if (orientationOf(image.get()) != 1) {
    image = open(true);
    if (!image) return Error{what + ": cannot decode: " + takeVipsError()};
    if (!apply(image, [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); })) {
      return Error{what + ": cannot apply its orientation: " + takeVipsError()};
    }
  }
  if (!toSRGB8(image)) return Error{what + ": cannot convert to sRGB: " + takeVipsError()};

  auto pixels = std::make_shared<PixelBuffer>(vips_image_get_width(image.get()), vips_image_get_height(image.get()));
  if (!readInto(image.get(), *pixels)) return Error{what + ": cannot decode: " + takeVipsError()};
  return UIImage::withPixels(std::move(pixels), detail::validScale(options.scale));
}

}  // namespace

namespace detail {

std::optional<std::string> overPixelLimit(const std::string& what, std::uint64_t width, std::uint64_t height) {
  const std::uint64_t limit = decodePixelLimit();
  if (width * height <= limit) return std::nullopt;
  return what + ": " + std::to_string(width) + " x " + std::to_string(height) + " = " + std::to_string(width * height) +
         " pixels, more than the decode limit of " + std::to_string(limit) +
         " pixels (raise it with VELORA_DECODE_PIXEL_LIMIT)";
}

double validScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

}  // namespace detail

Result<Image> decodeImageFile(const std::filesystem::path& file, DecodeOptions options) {
  const std::string what = file.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return Error{what + ": no such file"};
  if (auto png = detail::decodePlainPngFile(file, what, options)) return std::move(*png);
  // Opened through a source, not vips_image_new_from_file: a file name is never parsed for
  // loader options ("photo[shrink=2].jpg" is just a name).
  return decode(
      what,
      [&](bool random) {
        VipsSourcePtr source(vips_source_new_from_file(file.c_str()));
        if (!source) return VipsImagePtr();
        return openSource(source.get(), random);
      },
      options);
}

Result<Image> decodeImageData(std::span<const std::uint8_t> bytes, DecodeOptions options) {
  if (bytes.empty()) return Error{"image data: empty"};
  if (auto png = detail::decodePlainPngData(bytes, "image data", options)) return std::move(*png);
  return decode(
      "image data",
      [&](bool random) {
        VipsSourcePtr source(vips_source_new_from_memory(bytes.data(), bytes.size()));
        if (!source) return VipsImagePtr();
        return openSource(source.get(), random);
      },
      options);
}

}  // namespace imaging
