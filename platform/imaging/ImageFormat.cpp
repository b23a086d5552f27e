// Formats by content: the signatures of the four formats the decoders read. Anything else
// (text formats such as PGM, TIFF, GIF, SVG, PDF, ...) is refused before any loader sees it.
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
  // ISO media files: a "ftyp" box whose major brand is one of still images (HEIC, AVIF).
  if (startsWith(4, "ftyp")) {
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"}) {
      if (startsWith(8, brand)) return DecodedFormat::heif;
    }
  }
  return std::nullopt;
}

}  // namespace imaging
