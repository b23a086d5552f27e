/*
 * Turns encoded pictures into fitted pixels, small JPEG copies or header facts. makeDerivative()
 * decodes, flattens through overWhite() and encodes, and codec errors are passed on unchanged.
 */
#include "photos/Decode.h"

#include <algorithm>

#include "imaging/Codecs.h"

namespace photos {

using foundation::Error;
using foundation::Result;

namespace {

constexpr double kDerivativeQuality = 0.85;

// Premultiplied pixels composited over white: opaque, as a JPEG stores them.
imaging::Image overWhite(const imaging::Image& image) {
  const imaging::PixelBuffer& pixels = *image->pixels();
  bool opaque = true;
  for (std::size_t i = 3; i < pixels.bytes.size() && opaque; i += 4) opaque = pixels.bytes[i] == 255;
  if (opaque) return image;
  // A copy is changed, and the decoded image stays as it was. Premultiplied colour is at most its
  // alpha, so adding 255 - alpha still fits a byte: at alpha 128, colour 0 becomes 127 and colour
  // 128 becomes 255.
  auto flat = std::make_shared<imaging::PixelBuffer>(pixels);
  for (std::size_t i = 0; i < flat->bytes.size(); i += 4) {
    const int uncovered = 255 - flat->bytes[i + 3];
    for (int c = 0; c < 3; ++c) flat->bytes[i + c] = static_cast<std::uint8_t>(flat->bytes[i + c] + uncovered);
    flat->bytes[i + 3] = 255;
  }
  return imaging::UIImage::withPixels(std::move(flat));
}

}  // namespace

Result<imaging::Image> decodeFitted(const std::string& file, int width, int height) {
  return imaging::decodeImageFile(file, {.fitWidth = std::max(0, width), .fitHeight = std::max(0, height)});
}

Result<EncodedDerivative> makeDerivative(std::span<const std::uint8_t> bytes, int longSide) {
  auto decoded = imaging::decodeImageData(bytes, {.fitWidth = longSide, .fitHeight = longSide});
  if (!decoded) return decoded.error();
  auto jpeg = imaging::encodeJPEG(*overWhite(*decoded), kDerivativeQuality);
  if (!jpeg) return jpeg.error();
  EncodedDerivative derivative;
  derivative.jpeg = std::move(*jpeg);
  derivative.width = (*decoded)->pixelWidth();
  derivative.height = (*decoded)->pixelHeight();
  return derivative;
}

Result<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes) {
  // Sniffed first, so bytes of an unknown format give exactly kNotAPicture, the text importImage()
  // compares with to tell them from a damaged picture.
  if (!imaging::sniffDecodedFormat(bytes)) return Error{kNotAPicture};
  auto header = imaging::readImageHeaderData(bytes);
  if (!header) return header.error();
  return PictureHeader{header->width, header->height, imaging::formatName(header->format)};
}

}  // namespace photos
