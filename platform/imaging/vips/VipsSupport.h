#pragma once
// Internal to the heavy codecs' module: ownership of libvips objects, the text of libvips' last
// error, and the module's parts (decoding and encoding through libvips).
#include <vips/vips.h>

#include <string>

#include "foundation/Owned.h"
#include "imaging/HeavyCodecs.h"

namespace imaging::vipscodecs {

// libvips' objects are GObjects: held by the platform's one owning handle.
using VipsImagePtr = foundation::Owned<VipsImage>;
using VipsSourcePtr = foundation::Owned<VipsSource>;
using VipsRegionPtr = foundation::Owned<VipsRegion>;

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
