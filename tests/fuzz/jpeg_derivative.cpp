// A derivative JPEG in the library folder (which anyone who can write there may replace), read
// through the decoders' JPEG path fitted into a size, as the image manager reads derivatives.
// The first two bytes choose the size; the rest is the file.
#include "FuzzInput.h"
#include "imaging/JpegDecode.h"
#include "imaging/Start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's own start of the image library, as each host's main does.
  fuzz::require(imaging::start().ok(), "the image library does not start");
  imaging::setDecodePixelLimit(4'000'000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  imaging::DecodeOptions options;
  options.fitWidth = 1 + data[0] % 64;
  options.fitHeight = 1 + data[1] % 64;
  auto decoded = imaging::detail::decodeJpeg({data + 2, size - 2}, "fuzz input", options);
  if (!decoded || !*decoded) return 0;
  const imaging::Image& image = **decoded;
  fuzz::require(image && image->pixelWidth() <= options.fitWidth && image->pixelHeight() <= options.fitHeight,
                "a derivative came back larger than the size it was fitted into");
  return 0;
}
