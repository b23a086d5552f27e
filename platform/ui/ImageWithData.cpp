/*
 * Gives the image for encoded bytes, taking the one that the data object carries where there is
 * one and decoding the bytes otherwise.
 */
#include "ui/ImageWithData.h"

#include <span>

#include "imaging/Codecs.h"

namespace ui {

// The base is initialised before the members, so it takes pointer and size while `bytes` is still
// set; the move then only hands over ownership.
DecodedImageData::DecodedImageData(std::shared_ptr<const std::vector<std::uint8_t>> bytes, imaging::Image decoded)
    // Data never writes through its pointer; it only reads the bytes this object keeps.
    : foundation::Data(const_cast<std::uint8_t*>(bytes->data()), bytes->size(), false),
      bytes_(std::move(bytes)),
      decoded_(std::move(decoded)) {}

foundation::Result<imaging::Image> imageWithData(const std::shared_ptr<const foundation::Data>& data) {
  if (!data) return foundation::Error{"image data: none"};
  if (auto carried = std::dynamic_pointer_cast<const DecodedImageData>(data); carried && carried->decodedImage())
    return carried->decodedImage();
  return imaging::decodeImageData(
      std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data->bytes()), data->length()));
}

}  // namespace ui
