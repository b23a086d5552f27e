#include "LookApply.h"

#include <cstdlib>
#include <cstring>

#include "LutImage.h"
#include "foundation/Data.h"
#include "imaging/CIContext.h"
#include "imaging/CIFilter.h"
#include "imaging/CIImage.h"
#include "imaging/Codecs.h"

namespace lut {

using foundation::Error;

foundation::Result<imaging::Image> loadLook(const std::string& look, const std::filesystem::path& bundle) {
  std::filesystem::path file = look;
  if (look.find('/') == std::string::npos && !std::filesystem::is_regular_file(file)) {
    file = bundle / (std::filesystem::path(look).has_extension() ? look : look + ".png");
    if (!std::filesystem::is_regular_file(file)) {
      return Error{"no look named \"" + look + "\": " + file.string() +
                   " does not exist (a look is a bundle name such as "
                   "film7.png, or a LUT image file)"};
    }
  }
  auto image = imaging::decodeImageFile(file);
  if (!image) return Error{image.error().message};
  auto tiles = lutTilesAcross(*image);
  if (!tiles) return Error{file.string() + " is not a LUT image: " + tiles.error().message};
  return std::move(*image);
}

foundation::Result<imaging::Image> applyLook(const imaging::Image& lutImage, const imaging::Image& photo) {
  if (!photo || photo->isEmpty()) return Error{"the photo has no pixels"};
  if (auto tiles = lutTilesAcross(lutImage); !tiles) return Error{"not a LUT image: " + tiles.error().message};
  const Cube cube = cubeFromLutImage(lutImage);
  const std::size_t entries = cube.rgb.size() / 3;
  auto* bytes = static_cast<float*>(std::malloc(entries * 4 * sizeof(float)));
  if (!bytes) return Error{"out of memory for the colour cube"};
  for (std::size_t i = 0; i < entries; ++i) {
    std::memcpy(bytes + 4 * i, cube.rgb.data() + 3 * i, 3 * sizeof(float));
    bytes[4 * i + 3] = 1.0f;
  }
  auto data = foundation::Data::withBytesNoCopy(bytes, entries * 4 * sizeof(float), true);
  auto filter = imaging::CIFilter::filterWithName("CIColorCube");
  filter->setValue(foundation::Value(std::static_pointer_cast<foundation::Object>(data)), "inputCubeData");
  filter->setValue(foundation::Value(cube.size), "inputCubeDimension");
  filter->setValue(imaging::toValue(imaging::CIImage::withImage(photo)), imaging::kCIInputImageKey);
  const imaging::CIImageRef output = filter->outputImage();
  if (!output) return Error{"the colour-cube filter gave no output"};
  static const auto context = imaging::CIContext::make();
  const imaging::CGImageRef bitmap = context->createCGImage(output, output->extent());
  if (!bitmap) return Error{"the look could not be rendered"};
  return imaging::imageWithCGImage(bitmap);
}

}  // namespace lut
