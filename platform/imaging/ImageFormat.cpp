// Formats by content: the signatures of the formats the decoders read. Anything else
// (text formats such as PGM, GIF, SVG, PDF, ...) is refused before any loader sees it.
#include <cstring>

#include "imaging/Codecs.h"

namespace imaging {

const char* formatName(DecodedFormat format) {
  switch (format) {
    case DecodedFormat::jpeg:
      return "JPEG";
    case DecodedFormat::png:
      return "PNG";
    case DecodedFormat::heif:
      return "HEIF";
    case DecodedFormat::webp:
      return "WebP";
    case DecodedFormat::tiff:
      return "TIFF";
  }
  return "?";
}

const char* formatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::png:
      return "PNG";
    case ImageFormat::jpeg:
      return "JPEG";
    case ImageFormat::tiff:
      return "TIFF";
    case ImageFormat::webp:
      return "WebP";
  }
  return "?";
}

std::optional<DecodedFormat> sniffDecodedFormat(std::span<const std::uint8_t> bytes) {
  auto startsWith = [&](std::size_t at, const char* text) {
    const std::size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
  };
  if (startsWith(0, "\xFF\xD8\xFF")) return DecodedFormat::jpeg;
  if (startsWith(0, "\x89PNG\r\n\x1A\n")) return DecodedFormat::png;
  if (startsWith(0, "RIFF") && startsWith(8, "WEBP")) return DecodedFormat::webp;
  // Classic TIFF, either byte order: the mark, then 42.
  if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42)))
    return DecodedFormat::tiff;
  // ISO media files: a "ftyp" box whose major brand is one of still images (HEIC, AVIF).
  if (startsWith(4, "ftyp")) {
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"}) {
      if (startsWith(8, brand)) return DecodedFormat::heif;
    }
  }
  return std::nullopt;
}

}  // namespace imaging
