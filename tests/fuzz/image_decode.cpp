// Encoded bytes of any format through the decoders' front door (libvips for all but plain
// PNGs), as photos, bundle images and look files arrive.
#include "FuzzInput.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's own start of the image library, as each host's main does.
  fuzz::require(imaging::start().ok(), "the image library does not start");
  imaging::setDecodePixelLimit(4'000'000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = imaging::decodeImageData({data, size});
  if (!image) return 0;
  fuzz::require(*image && (*image)->pixelWidth() > 0 && (*image)->pixelHeight() > 0, "a decoded image has no pixels");
  fuzz::require(
      static_cast<std::uint64_t>((*image)->pixelWidth()) * (*image)->pixelHeight() <= imaging::decodePixelLimit(),
      "an image over the pixel limit was decoded");
  return 0;
}
