// Decoding through libvips: the picture opened lazily (header only) with its format's own
// loader, the pixel limit checked, then one pipeline to sRGB 8-bit with 3 or 4 bands, pulled a
// strip at a time into the reducer, premultiplying as it comes. It fits and turns the picture
// upright as the direct paths do.
#include <algorithm>
#include <cstring>

#include "VipsSupport.h"
#include "imaging/DecodeSupport.h"
#include "imaging/Reduce.h"

namespace imaging::vipscodecs {

using foundation::Error;
using foundation::Result;

namespace {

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
  if (status != 0) return {};
  return VipsImagePtr::adopt(image);
}

// Null when the picture cannot be opened, with libvips' error recorded. A file is opened through
// a source, not vips_image_new_from_file: its name is never parsed for loader options
// ("photo[shrink=2].jpg" is just a name).
VipsImagePtr open(DecodedFormat format, const detail::EncodedPicture& picture) {
  auto source = VipsSourcePtr::adopt(picture.bytes.empty()
                                         ? vips_source_new_from_file(picture.file.c_str())
                                         : vips_source_new_from_memory(picture.bytes.data(), picture.bytes.size()));
  if (!source) return {};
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
  image = VipsImagePtr::adopt(out);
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
  auto region = VipsRegionPtr::adopt(vips_region_new(image));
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

std::vector<std::uint8_t> blob(VipsImage* image, const char* name) {
  if (vips_image_get_typeof(image, name) == 0) return {};
  const void* data = nullptr;
  std::size_t length = 0;
  if (vips_image_get_blob(image, name, &data, &length) != 0 || !data) return {};
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return {begin, begin + length};
}

}  // namespace

Result<Image> decode(const std::string& what, DecodedFormat format, const detail::EncodedPicture& picture,
                     const DecodeOptions& options) {
  VipsImagePtr image = open(format, picture);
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

Result<ImageHeader> readHeader(const std::string& what, DecodedFormat format, const detail::EncodedPicture& picture) {
  VipsImagePtr image = open(format, picture);
  if (!image) return Error{what + ": cannot read the header: " + takeVipsError()};
  const bool swap = detail::swapsSides(orientationOf(image.get()));
  ImageHeader header;
  header.format = format;
  header.width = swap ? vips_image_get_height(image.get()) : vips_image_get_width(image.get());
  header.height = swap ? vips_image_get_width(image.get()) : vips_image_get_height(image.get());
  return header;
}

Result<ImageMetadata> readMetadata(const std::string& what, DecodedFormat format, const std::filesystem::path& file) {
  // Opening reads the header only; pixels are decoded on demand, and none is asked for here.
  VipsImagePtr image = open(format, detail::EncodedPicture{file, {}});
  if (!image) return Error{what + ": cannot read its metadata: " + takeVipsError()};
  return ImageMetadata{blob(image.get(), VIPS_META_EXIF_NAME), blob(image.get(), VIPS_META_XMP_NAME)};
}

bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc) {
  auto image = VipsImagePtr::adopt(vips_image_new_from_memory(pixels.bytes.data(), pixels.bytes.size(), pixels.width,
                                                              pixels.height, 4, VIPS_FORMAT_UCHAR));
  if (!image) return false;
  image->Type = VIPS_INTERPRETATION_sRGB;
  vips_image_set_blob_copy(image.get(), VIPS_META_ICC_NAME, icc.data(), icc.size());
  VipsImage* converted = nullptr;
  if (vips_icc_transform(image.get(), &converted, "srgb", "embedded", TRUE, "depth", 8, nullptr) != 0) {
    vips_error_clear();  // as for every decode: a profile lcms cannot use is ignored
    return false;
  }
  auto out = VipsImagePtr::adopt(converted);
  std::size_t size = 0;
  void* memory = vips_image_write_to_memory(out.get(), &size);
  const bool whole = memory && size == pixels.bytes.size() && out->Bands == 4;
  if (whole) std::memcpy(pixels.bytes.data(), memory, size);
  g_free(memory);
  if (!whole) vips_error_clear();
  return whole;
}

}  // namespace imaging::vipscodecs
