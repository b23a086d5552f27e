// PNG bytes through the direct libpng path of the decoders.
#include "FuzzInput.h"
#include "imaging/PngDecode.h"
#include "imaging/Start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's own start of the image library, as each host's main does.
  fuzz::require(imaging::start().ok(), "the image library does not start");
  imaging::setDecodePixelLimit(4'000'000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = imaging::detail::decodePlainPngData({data, size}, "fuzz input", {});
  if (!decoded || !*decoded) return 0;
  const imaging::Image& image = **decoded;
  fuzz::require(image && image->pixelWidth() > 0 && image->pixelHeight() > 0, "a decoded PNG has no pixels");
  fuzz::require(static_cast<std::uint64_t>(image->pixelWidth()) * image->pixelHeight() <= imaging::decodePixelLimit(),
                "a PNG over the pixel limit was decoded");
  return 0;
}
