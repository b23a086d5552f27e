// An image file offered as a look or a HaldCLUT: decoded, then read as a LUT image and as a
// Hald image, as the lut tool's check, convert and import-hald do.
#include "FuzzInput.h"
#include "HaldImage.h"
#include "LutImage.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's own start of the image library, as each host's main does.
  fuzz::require(imaging::start().ok(), "the image library does not start");
  // Pictures past a few megapixels only spend the fuzzer's memory.
  imaging::setDecodePixelLimit(4'000'000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = imaging::decodeImageData({data, size});
  if (!image) return 0;
  if (lut::lutTilesAcross(*image)) {
    lut::Cube cube = lut::cubeFromLutImage(*image);
    fuzz::require(cube.size == lut::kLookSize, "a LUT image gave a cube of another size");
  }
  if (auto hald = lut::cubeFromHaldImage(*image))
    fuzz::require(hald->rgb.size() == static_cast<std::size_t>(hald->size) * hald->size * hald->size * 3,
                  "a Hald cube has the wrong number of entries");
  return 0;
}
