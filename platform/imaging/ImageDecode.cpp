// Decoding: the format is told by the content first, and only the formats read here go on. JPEGs go through
// libjpeg-turbo (JpegDecode.cpp), plain PNGs through libpng (PngDecode.cpp); everything else, and what those leave,
// through libvips: opened lazily (header only) with that format's own loader, the pixel limit checked, then one
// pipeline to sRGB 8-bit with 3 or 4 bands, pulled a strip at a time into the reducer, premultiplying as it comes.
// Every path fits the picture with the same area reduction and turns it upright the same way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "imaging/Codecs.h"
#include "imaging/JpegDecode.h"
#include "imaging/PngDecode.h"
#include "imaging/Reduce.h"
#include "imaging/Start.h"
#include "imaging/VipsSupport.h"

namespace imaging {

using detail::takeVipsError;
using detail::VipsImagePtr;
using detail::VipsSourcePtr;
using foundation::Error;
using foundation::Result;

namespace {

// A new source over the encoded image, from its start.
using SourceMaker = std::function<VipsSourcePtr()>;

// The format's own loader, top to bottom only; never libvips' choice among all it knows.
VipsImagePtr load(DecodedFormat format, VipsSource* source) {
  VipsImage* image = nullptr;
  constexpr VipsAccess kAccess = VIPS_ACCESS_SEQUENTIAL;
  constexpr VipsFailOn kFailOn = VIPS_FAIL_ON_ERROR;
  int status = -1;
  switch (format) {
    case DecodedFormat::jpeg:
      status = vips_jpegload_source(source, &image, "access", kAccess, "fail_on", kFailOn, nullptr);
      break;
    case DecodedFormat::png:
      status = vips_pngload_source(source, &image, "access", kAccess, "fail_on", kFailOn, nullptr);
      break;
    case DecodedFormat::webp:
      status = vips_webpload_source(source, &image, "access", kAccess, "fail_on", kFailOn, nullptr);
      break;
    case DecodedFormat::heif:
      status = vips_heifload_source(source, &image, "access", kAccess, "fail_on", kFailOn, nullptr);
      break;
    case DecodedFormat::tiff:
      status = vips_tiffload_source(source, &image, "access", kAccess, "fail_on", kFailOn, nullptr);
      break;
  }
  if (status != 0) return nullptr;
  return VipsImagePtr(image);
}

// Null when the picture cannot be opened, with libvips' error recorded, or when the image
// library was not started (takeVipsError then says so: libvips' error buffer does not exist yet).
VipsImagePtr open(DecodedFormat format, const SourceMaker& makeSource) {
  if (!checkStarted()) return nullptr;
  VipsSourcePtr source = makeSource();
  if (!source) return nullptr;
  return load(format, source.get());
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
// loader needs), into the reducer: a decode holds the fitted image and one strip, never a second
// copy of the whole picture. False, with libvips' error recorded, when a strip fails.
bool readInto(VipsImage* image, detail::AreaReducer& reducer) {
  constexpr int kStripRows = 64;
  std::unique_ptr<VipsRegion, detail::VipsObjectUnref> region(vips_region_new(image));
  if (!region) return false;
  const int bands = image->Bands;
  const int width = image->Xsize, height = image->Ysize;
  for (int top = 0; top < height; top += kStripRows) {
    VipsRect strip{0, top, width, std::min(kStripRows, height - top)};
    if (vips_region_prepare(region.get(), &strip) != 0) return false;
    for (int y = top; y < top + strip.height; ++y) {
      fillRow(reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region.get(), 0, y)), bands, width,
              reducer.nextRow());
      reducer.rowWritten();
    }
  }
  return true;
}

Result<Image> decodeWithVips(const std::string& what, DecodedFormat format, const SourceMaker& makeSource,
                             DecodeOptions options) {
  VipsImagePtr image = open(format, makeSource);
  if (!image) return Error{what + ": cannot decode: " + takeVipsError()};

  const detail::PixelSize stored{vips_image_get_width(image.get()), vips_image_get_height(image.get())};
  if (auto refusal = detail::overPixelLimit(what, static_cast<std::uint64_t>(stored.width),
                                            static_cast<std::uint64_t>(stored.height))) {
    return Error{*refusal};
  }
  const int orientation = orientationOf(image.get());
  if (!toSRGB8(image)) return Error{what + ": cannot convert to sRGB: " + takeVipsError()};

  detail::PixelSize box{options.fitWidth, options.fitHeight};
  if (detail::swapsSides(orientation)) std::swap(box.width, box.height);
  const detail::PixelSize target = detail::fittedSize(stored, box);
  auto pixels = std::make_shared<PixelBuffer>(target.width, target.height);
  {
    detail::AreaReducer reducer(stored, *pixels);
    if (!readInto(image.get(), reducer)) return Error{what + ": cannot decode: " + takeVipsError()};
  }
  if (orientation != 1) *pixels = detail::oriented(*pixels, orientation);
  return UIImage::withPixels(std::move(pixels), detail::validScale(options.scale));
}

Result<ImageHeader> headerWithVips(const std::string& what, DecodedFormat format, const SourceMaker& makeSource) {
  VipsImagePtr image = open(format, makeSource);
  if (!image) return Error{what + ": cannot read the header: " + takeVipsError()};
  const bool swap = detail::swapsSides(orientationOf(image.get()));
  ImageHeader header;
  header.format = format;
  header.width = swap ? vips_image_get_height(image.get()) : vips_image_get_width(image.get());
  header.height = swap ? vips_image_get_width(image.get()) : vips_image_get_height(image.get());
  return header;
}

std::string notReadHere(const std::string& what) {
  return what + ": not an image this program reads (JPEG, PNG, HEIF, WebP or TIFF)";
}

SourceMaker memorySource(std::span<const std::uint8_t> bytes) {
  return [bytes] { return VipsSourcePtr(vips_source_new_from_memory(bytes.data(), bytes.size())); };
}

SourceMaker fileSource(const std::filesystem::path& file) {
  // Opened through a source, not vips_image_new_from_file: a file name is never parsed for
  // loader options ("photo[shrink=2].jpg" is just a name).
  return [file] { return VipsSourcePtr(vips_source_new_from_file(file.c_str())); };
}

// The first bytes of a file, enough to tell its format; empty when it cannot be read.
std::vector<std::uint8_t> fileStart(const std::filesystem::path& file) {
  std::vector<std::uint8_t> start(32);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!opened) return {};
  start.resize(std::fread(start.data(), 1, start.size(), opened.get()));
  return start;
}

foundation::Result<std::vector<std::uint8_t>> wholeFile(const std::filesystem::path& file, const std::string& what) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!opened) return Error{what + ": cannot open: " + std::strerror(errno)};
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, opened.get())) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  if (std::ferror(opened.get())) return Error{what + ": cannot read: " + std::strerror(errno)};
  return bytes;
}

Result<Image> decodeBytes(const std::string& what, std::span<const std::uint8_t> bytes, DecodeOptions options) {
  const auto format = sniffDecodedFormat(bytes);
  if (!format) return Error{notReadHere(what)};
  if (*format == DecodedFormat::jpeg) {
    if (auto jpeg = detail::decodeJpeg(bytes, what, options)) return std::move(*jpeg);
  } else if (*format == DecodedFormat::png) {
    if (auto png = detail::decodePlainPngData(bytes, what, options)) return std::move(*png);
  }
  return decodeWithVips(what, *format, memorySource(bytes), options);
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

VipsImagePtr openImageFile(const std::filesystem::path& file) {
  const auto format = sniffDecodedFormat(fileStart(file));
  if (!format) {
    if (checkStarted()) vips_error("imaging", "%s", notReadHere(file.string()).c_str());
    return nullptr;
  }
  return open(*format, fileSource(file));
}

bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc) {
  if (!checkStarted()) return false;
  VipsImagePtr image(vips_image_new_from_memory(pixels.bytes.data(), pixels.bytes.size(), pixels.width, pixels.height,
                                                4, VIPS_FORMAT_UCHAR));
  if (!image) return false;
  image->Type = VIPS_INTERPRETATION_sRGB;
  vips_image_set_blob_copy(image.get(), VIPS_META_ICC_NAME, icc.data(), icc.size());
  VipsImage* converted = nullptr;
  if (vips_icc_transform(image.get(), &converted, "srgb", "embedded", TRUE, "depth", 8, nullptr) != 0) {
    vips_error_clear();  // as for every decode: a profile lcms cannot use is ignored
    return false;
  }
  VipsImagePtr out(converted);
  std::size_t size = 0;
  void* memory = vips_image_write_to_memory(out.get(), &size);
  const bool whole = memory && size == pixels.bytes.size() && out->Bands == 4;
  if (whole) std::memcpy(pixels.bytes.data(), memory, size);
  g_free(memory);
  if (!whole) vips_error_clear();
  return whole;
}

}  // namespace detail

Result<Image> decodeImageFile(const std::filesystem::path& file, DecodeOptions options) {
  const std::string what = file.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return Error{what + ": no such file"};
  const auto format = sniffDecodedFormat(fileStart(file));
  if (!format) return Error{notReadHere(what)};
  switch (*format) {
    case DecodedFormat::jpeg: {
      VELORA_TRY(auto bytes, wholeFile(file, what));
      return decodeBytes(what, bytes, options);
    }
    case DecodedFormat::png:
      if (auto png = detail::decodePlainPngFile(file, what, options)) return std::move(*png);
      break;
    default:
      break;
  }
  return decodeWithVips(what, *format, fileSource(file), options);
}

Result<Image> decodeImageData(std::span<const std::uint8_t> bytes, DecodeOptions options) {
  if (bytes.empty()) return Error{"image data: empty"};
  return decodeBytes("image data", bytes, options);
}

Result<ImageHeader> readImageHeader(const std::filesystem::path& file) {
  const std::string what = file.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return Error{what + ": no such file"};
  const auto format = sniffDecodedFormat(fileStart(file));
  if (!format) return Error{notReadHere(what)};
  if (*format == DecodedFormat::jpeg) {
    VELORA_TRY(auto bytes, wholeFile(file, what));
    return detail::readJpegHeader(bytes, what);
  }
  return headerWithVips(what, *format, fileSource(file));
}

Result<ImageHeader> readImageHeaderData(std::span<const std::uint8_t> bytes) {
  const auto format = sniffDecodedFormat(bytes);
  if (!format) return Error{notReadHere("image data")};
  if (*format == DecodedFormat::jpeg) return detail::readJpegHeader(bytes, "image data");
  return headerWithVips("image data", *format, memorySource(bytes));
}

}  // namespace imaging
