#pragma once
// UIImage imageWithData: an image from encoded bytes (NSData). Bytes that their maker has
// decoded already (a camera's still) can carry the image they decode to, so that turning
// them into an image again costs nothing. Thread-safe.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Data.h"
#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace ui {

// Encoded image bytes with the image they decode to. Shares the bytes without a copy.
class VELORA_EXPORT DecodedImageData : public foundation::Data {
 public:
  // REQUIRES: `bytes` is not null, and `decoded` is what imaging::decodeImageData gives for
  // them (or none, when the maker has not decoded them).
  DecodedImageData(std::shared_ptr<const std::vector<std::uint8_t>> bytes, imaging::Image decoded);
  const imaging::Image& decodedImage() const { return decoded_; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  imaging::Image decoded_;
};

// The image `data` decodes to, at scale 1: the one it carries, else the decoding of its
// bytes. An error for no data, no bytes, or bytes that do not decode.
VELORA_EXPORT foundation::Result<imaging::Image> imageWithData(const std::shared_ptr<const foundation::Data>& data);

}  // namespace ui
