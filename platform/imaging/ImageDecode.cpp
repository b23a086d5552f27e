// Decoding: the format is told by the content first, and only the formats read here go on. JPEGs go through
// libjpeg-turbo (JpegDecode.cpp), plain PNGs through libpng (PngDecode.cpp), plain WebPs through libwebp
// (WebpDecode.cpp); everything else, and what those leave, through the heavy codecs (libvips, loaded on first
// need: HeavyCodecs.h). Every path fits the picture with the same area reduction and turns it upright the same way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/Codecs.h"
#include "imaging/DecodeSupport.h"
#include "imaging/HeavyCodecs.h"
#include "imaging/JpegDecode.h"
#include "imaging/PngDecode.h"
#include "imaging/ProfileTransform.h"
#include "imaging/Start.h"
#include "imaging/WebpDecode.h"

namespace imaging {

using foundation::Error;
using foundation::Result;

namespace {

// A picture the direct paths do not read, through the heavy codecs (loaded on first need).
Result<Image> decodeHeavy(const std::string& what, DecodedFormat format, const detail::EncodedPicture& picture,
                          const DecodeOptions& options) {
  // An Error made here means the module is not available; a failure of the decoding itself is
  // passed on as the codecs word it.
  auto codecs = detail::heavyCodecs();
  if (!codecs) return Error{what + ": cannot decode: " + codecs.error().message};
  return (*codecs)->decode(what, format, picture, options);
}

Result<ImageHeader> headerHeavy(const std::string& what, DecodedFormat format, const detail::EncodedPicture& picture) {
  auto codecs = detail::heavyCodecs();
  if (!codecs) return Error{what + ": cannot read the header: " + codecs.error().message};
  return (*codecs)->readHeader(what, format, picture);
}

std::string notReadHere(const std::string& what) {
  return what + ": not an image this program reads (JPEG, PNG, HEIF, WebP or TIFF)";
}

// The first bytes of a file, enough to tell its format; empty when it cannot be read.
std::vector<std::uint8_t> fileStart(const std::filesystem::path& file) {
  // The furthest signature test ends at byte 12, so 32 bytes cover them all.
  std::vector<std::uint8_t> start(32);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!opened) return {};
  // Cut to what was really read, so that a short file is not matched against the zeros the buffer
  // began with.
  start.resize(std::fread(start.data(), 1, start.size(), opened.get()));
  return start;
}

foundation::Result<std::vector<std::uint8_t>> wholeFile(const std::filesystem::path& file, const std::string& what) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!opened) return Error{what + ": cannot open: " + std::strerror(errno)};
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  // fread gives 0 both at the end of the file and on a failure; the ferror test after the loop
  // tells them apart, so a partly read file is not passed on as whole.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, opened.get())) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  if (std::ferror(opened.get())) return Error{what + ": cannot read: " + std::strerror(errno)};
  return bytes;
}

// The common path for bytes in memory, whether the caller's own or a file read whole. `what` names
// the source in errors. The format is told from the bytes again, so callers need not pass it.
Result<Image> decodeBytes(const std::string& what, std::span<const std::uint8_t> bytes, DecodeOptions options) {
  const auto format = sniffDecodedFormat(bytes);
  if (!format) return Error{notReadHere(what)};
  if (*format == DecodedFormat::jpeg) {
    // A direct decoder that gives nothing has left the picture to the heavy codecs below; anything
    // it does give ends the matching here.
    if (auto jpeg = detail::decodeJpeg(bytes, what, options)) return std::move(*jpeg);
  } else if (*format == DecodedFormat::png) {
    if (auto png = detail::decodePlainPngData(bytes, what, options)) return std::move(*png);
  } else if (*format == DecodedFormat::webp) {
    if (auto webp = detail::decodePlainWebp(bytes, what, options)) return std::move(*webp);
  }
  // The bytes matched a signature, so they are not empty and EncodedPicture takes them rather than
  // its blank file path.
  return decodeHeavy(what, *format, detail::EncodedPicture{{}, bytes}, options);
}

}  // namespace

namespace detail {

// Gives the message to fail with, or nothing when the picture may be decoded. A picture exactly at
// the limit passes: with a limit of 1000000, 1000 x 1000 is accepted and 1001 x 1000 is refused.
// The product is taken in 64 bits, which holds that of any two 32-bit dimensions.
std::optional<std::string> overPixelLimit(const std::string& what, std::uint64_t width, std::uint64_t height) {
  const std::uint64_t limit = decodePixelLimit();
  if (width * height <= limit) return std::nullopt;
  return what + ": " + std::to_string(width) + " x " + std::to_string(height) + " = " + std::to_string(width * height) +
         " pixels, more than the decode limit of " + std::to_string(limit) +
         " pixels (raise it with VELORA_DECODE_PIXEL_LIMIT)";
}

// Infinity, NaN, zero and negative scales all become 1, because a size in points is pixels divided
// by the scale.
double validScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

bool convertToSRGB(PixelBuffer& pixels, std::span<const std::uint8_t> icc) {
  // Opaque RGB pixels with an RGB profile: lcms2 here; any other profile through libvips.
  if (auto transform = ProfileTransform::toSRGB(icc)) {
    // The transform works in place and counts pixels, not bytes: 4 bytes of the buffer for each
    // one counted.
    transform->apply(pixels.bytes.data(), static_cast<std::size_t>(pixels.width) * pixels.height);
    return true;
  }
  auto codecs = heavyCodecs();
  // False also when the heavy codecs cannot be loaded; the pixels are then still in their own
  // profile's colours.
  return codecs && (*codecs)->convertToSRGB(pixels, icc);
}

}  // namespace detail

Result<ImageMetadata> readImageMetadata(const std::filesystem::path& file) {
  const std::string what = file.string();
  // Checked before the file is touched, so a call made too early reports that and not a problem
  // with the file.
  if (auto started = checkStarted(); !started)
    return Error{what + ": cannot read its metadata: " + started.error().message};
  const auto format = sniffDecodedFormat(fileStart(file));
  if (!format) return Error{what + ": cannot read its metadata: " + notReadHere(what)};
  // There is no direct path for metadata: even a plain JPEG or PNG loads the heavy codecs here.
  auto codecs = detail::heavyCodecs();
  if (!codecs) return Error{what + ": cannot read its metadata: " + codecs.error().message};
  return (*codecs)->readMetadata(what, *format, file);
}

Result<Image> decodeImageFile(const std::filesystem::path& file, DecodeOptions options) {
  const std::string what = file.string();
  std::error_code ec;
  // With an error code the test does not throw; a directory, or a path that cannot be examined, is
  // reported like a missing file.
  if (!std::filesystem::is_regular_file(file, ec)) return Error{what + ": no such file"};
  // The start of the file is enough to choose the path, so a format that is handed on by name is
  // not read into memory here first.
  const auto format = sniffDecodedFormat(fileStart(file));
  if (!format) return Error{notReadHere(what)};
  switch (*format) {
    case DecodedFormat::jpeg:
    case DecodedFormat::webp: {
      // `bytes` lives until decodeBytes returns, which covers the span the decoders are given. If
      // the direct decoder leaves the picture, the heavy codecs work from these same bytes and the
      // file is not read again.
      VELORA_TRY(auto bytes, wholeFile(file, what));
      return decodeBytes(what, bytes, options);
    }
    case DecodedFormat::png:
      // PNG is handed over by path, and when the plain decoder gives nothing, the break leads to
      // the heavy codecs with the same path.
      if (auto png = detail::decodePlainPngFile(file, what, options)) return std::move(*png);
      break;
    default:
      break;
  }
  return decodeHeavy(what, *format, detail::EncodedPicture{file, {}}, options);
}

Result<Image> decodeImageData(std::span<const std::uint8_t> bytes, DecodeOptions options) {
  // Empty data gets a message of its own; otherwise it would be reported as an unknown format.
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
    // The JPEG answer is final, header or Error: unlike in decoding, there is no second try with
    // the heavy codecs.
    return detail::readJpegHeader(bytes, what);
  }
  if (*format == DecodedFormat::png) {
    if (auto png = detail::readPngHeaderFile(file, what)) return std::move(*png);
  }
  if (*format == DecodedFormat::webp) {
    VELORA_TRY(auto bytes, wholeFile(file, what));
    if (auto webp = detail::readPlainWebpHeader(bytes, what)) return std::move(*webp);
  }
  // Reached by HEIF and TIFF, and by a PNG or WebP whose direct reader gave nothing. The file goes
  // by path, even where a WebP was already read above.
  return headerHeavy(what, *format, detail::EncodedPicture{file, {}});
}

// Same choice of readers as readImageHeader, over memory. Empty bytes match no signature and end
// in the "not an image" error.
Result<ImageHeader> readImageHeaderData(std::span<const std::uint8_t> bytes) {
  const auto format = sniffDecodedFormat(bytes);
  if (!format) return Error{notReadHere("image data")};
  if (*format == DecodedFormat::jpeg) return detail::readJpegHeader(bytes, "image data");
  if (*format == DecodedFormat::png) {
    if (auto png = detail::readPngHeaderData(bytes, "image data")) return std::move(*png);
  }
  if (*format == DecodedFormat::webp) {
    if (auto webp = detail::readPlainWebpHeader(bytes, "image data")) return std::move(*webp);
  }
  return headerHeavy("image data", *format, detail::EncodedPicture{{}, bytes});
}

}  // namespace imaging
