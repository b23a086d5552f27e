#pragma once
// Internal to the heavy codecs' module: ownership of libvips objects, the text of libvips' last
// error, and the module's parts (decoding and encoding through libvips).
#include <vips/vips.h>

#include <memory>
#include <string>

#include "imaging/HeavyCodecs.h"

namespace imaging::vipscodecs {

struct VipsObjectUnref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsObjectUnref>;
using VipsSourcePtr = std::unique_ptr<VipsSource, VipsObjectUnref>;

// Takes (and clears) libvips' error text as one line; `fallback` when libvips recorded none.
std::string takeVipsError(const char* fallback = "libvips gave no reason");

foundation::Result<Image> decode(const std::string& what, DecodedFormat format, const detail::EncodedPicture& picture,
                                 const DecodeOptions& options);
foundation::Result<ImageHeader> readHeader(const std::string& what, DecodedFormat format,
                                           const detail::EncodedPicture& picture);
foundation::Result<ImageMetadata> readMetadata(const std::string& what, DecodedFormat format,
                                               const std::filesystem::path& file);
bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc);

foundation::Result<std::vector<std::uint8_t>> save(ImageFormat format, const std::uint8_t* samples, int width,
                                                   int height, int bands, const detail::SaveSettings& settings,
                                                   const ImageMetadata* metadata);

}  // namespace imaging::vipscodecs
