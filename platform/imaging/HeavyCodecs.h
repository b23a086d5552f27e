#pragma once
// The codecs that need libvips: HEIF and TIFF, what the direct JPEG, PNG and WebP paths leave
// (CMYK JPEGs, PNGs with a profile or 16-bit samples, WebPs with a profile or EXIF), colour
// profiles lcms2 cannot use as RGB, metadata blocks, and the encoders of TIFF, WebP and PNG with
// metadata. They live in a module of their own, libvelora_imaging_vips.so beside the image
// library, which is loaded with libvips and libvips' optional codec modules (HEIF among them)
// the first time a picture needs them: a program that reads JPEG, PNG and WebP and writes JPEG
// and PNG never loads libvips.
// Internal to the image library.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"

namespace imaging::detail {

// An encoded picture: the bytes in memory when `bytes` is not empty, else the file.
struct EncodedPicture {
  std::filesystem::path file;
  std::span<const std::uint8_t> bytes;
};

// How save() writes: PNG at `pngCompression`, `plainPng` for no interlace, no row filter and no
// metadata; JPEG-style `quality` 1..100 and `lossless` for WebP.
struct SaveSettings {
  int pngCompression = 6;
  bool plainPng = false;
  int quality = 85;
  bool lossless = false;
};

// Every member is thread-safe and reports failure as an Error naming `what` (or the format).
class VELORA_EXPORT HeavyCodecs {
 public:
  // As decodeImageFile / decodeImageData, for a picture already known to be in `format`.
  virtual foundation::Result<Image> decode(const std::string& what, DecodedFormat format, const EncodedPicture& picture,
                                           const DecodeOptions& options) const = 0;
  virtual foundation::Result<ImageHeader> readHeader(const std::string& what, DecodedFormat format,
                                                     const EncodedPicture& picture) const = 0;
  // The EXIF and XMP blocks of a file in `format`.
  virtual foundation::Result<ImageMetadata> readMetadata(const std::string& what, DecodedFormat format,
                                                         const std::filesystem::path& file) const = 0;
  // width x height pixels of `bands` (3: RGB, 4: straight RGBA) 8-bit samples, read during the
  // call only, encoded as PNG, TIFF or WebP, with `metadata` (may be null) attached.
  virtual foundation::Result<std::vector<std::uint8_t>> save(ImageFormat format, const std::uint8_t* samples, int width,
                                                             int height, int bands, const SaveSettings& settings,
                                                             const ImageMetadata* metadata) const = 0;
  // Opaque `pixels` from the profile `icc` to sRGB in place; false (pixels as they were) when
  // the profile cannot be used.
  virtual bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc) const = 0;

 protected:
  ~HeavyCodecs() = default;
};

// The heavy codecs. The first call loads the module and starts libvips with the options given to
// imaging::start (thread-safe: one caller loads, the others wait for it); every later call gives
// the same codecs or the same Error. An Error before imaging::start, or when the module or
// libvips cannot be loaded.
foundation::Result<const HeavyCodecs*> heavyCodecs();

// The module's one entry point, by this name: starts libvips with `options` and gives the codecs,
// or null with the reason in `*error`. Called once, by heavyCodecs().
using HeavyCodecsEntry = const HeavyCodecs* (*)(const StartOptions* options, std::string* error);
inline constexpr const char* kHeavyCodecsEntry = "velora_imaging_heavy_codecs";
inline constexpr const char* kHeavyCodecsModule = "libvelora_imaging_vips.so";

}  // namespace imaging::detail
