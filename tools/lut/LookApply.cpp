/*
 * Turns a LUT image into a colour cube and puts pixels through it, either for a whole picture
 * (applyLook) or as an operation that a streaming caller holds (lookOperation). loadLook finds the
 * file through lookFile and returns the picture once its tile layout has passed. Both entry points
 * test the layout again, because the cube builders index by it. applyLook's trilinear mode goes
 * through the platform filter; its tetrahedral mode and both modes of lookOperation run
 * ColorCubeKernel inside a CubeOperation.
 */
#include "LookApply.h"

#include <cstdlib>

#include "LutImage.h"
#include "foundation/Data.h"
#include "imaging/CIContext.h"
#include "imaging/CIFilter.h"
#include "imaging/CIImage.h"
#include "imaging/CIPixelOperation.h"
#include "imaging/Codecs.h"
#include "imaging/ColorCubeKernel.h"

namespace lut {

using foundation::Error;

namespace {

// The kernel's trilinear or tetrahedral loop as an operation.
class CubeOperation : public imaging::CIPixelOperation {
 public:
  CubeOperation(std::shared_ptr<const imaging::ColorCubeKernel> kernel, Interpolation interpolation)
      : kernel_(std::move(kernel)), interpolation_(interpolation) {}
  void apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const override {
    if (interpolation_ == Interpolation::tetrahedral) {
      kernel_->applyTetrahedral(in, out, count);
    } else {
      kernel_->apply(in, out, count);
    }
  }

 private:
  std::shared_ptr<const imaging::ColorCubeKernel> kernel_;
  Interpolation interpolation_;
};

// Null means that the floats could not be allocated or that no kernel came of them; the callers
// turn it into an error. The unique_ptr frees the malloc'd floats on every return, success
// included, so nothing may keep a pointer into them.
std::shared_ptr<const imaging::CIPixelOperation> cubeOperation(const imaging::Image& lutImage,
                                                               Interpolation interpolation) {
  std::unique_ptr<float, decltype(&std::free)> floats(filterCubeFromLutImage(lutImage), std::free);
  if (!floats) return nullptr;
  auto kernel = imaging::ColorCubeKernel::make(floats.get(), kLookSize);
  if (!kernel) return nullptr;
  return std::make_shared<CubeOperation>(std::move(kernel), interpolation);
}

imaging::CIImageRef trilinear(const imaging::Image& lutImage, const imaging::CIImageRef& input) {
  float* floats = filterCubeFromLutImage(lutImage);
  if (!floats) return nullptr;
  constexpr std::size_t kEntries = std::size_t{kLookSize} * kLookSize * kLookSize;
  // The last argument hands the malloc'd floats to the data object, which frees them, so this
  // function must not. The length is in bytes: 262,144 entries of 4 floats of 4 bytes make
  // 4,194,304.
  auto data = foundation::Data::withBytesNoCopy(floats, kEntries * 4 * sizeof(float), true);
  auto filter = imaging::CIFilter::filterWithName("CIColorCube");
  filter->setValue(foundation::Value(std::static_pointer_cast<foundation::Object>(data)), "inputCubeData");
  filter->setValue(foundation::Value(kLookSize), "inputCubeDimension");
  filter->setValue(imaging::toValue(input), imaging::kCIInputImageKey);
  return filter->outputImage();
}

imaging::CIImageRef tetrahedral(const imaging::Image& lutImage, const imaging::CIImageRef& input) {
  auto operation = cubeOperation(lutImage, Interpolation::tetrahedral);
  if (!operation) return nullptr;
  return imaging::CIImage::applying(input, std::move(operation));
}

}  // namespace

foundation::Result<std::filesystem::path> lookFile(const std::string& look, const std::filesystem::path& bundle) {
  std::filesystem::path file = look;
  // A LOOK with a '/' is returned without an existence test, so a missing file shows up when it is
  // read. A regular file of that name in the working directory wins over the bundle's look; a
  // directory does not.
  if (look.find('/') != std::string::npos || std::filesystem::is_regular_file(file)) return file;
  // "film7" becomes film7.png, while "film7.tif" is looked for as it stands.
  file = bundle / (std::filesystem::path(look).has_extension() ? look : look + ".png");
  if (!std::filesystem::is_regular_file(file)) {
    return Error{"no look named \"" + look + "\": " + file.string() +
                 " does not exist (a look is a bundle name such as film7.png, or a LUT image file)"};
  }
  return file;
}

foundation::Result<imaging::Image> loadLook(const std::string& look, const std::filesystem::path& bundle) {
  VELORA_TRY(auto file, lookFile(look, bundle));
  // The size is checked on the header first: a file that only claims a huge picture is refused
  // before any of it is decoded.
  VELORA_TRY(auto header, imaging::readImageHeader(file));
  if (auto tiles = lutTilesAcross(header.width, header.height); !tiles)
    return Error{file.string() + " is not a LUT image: " + tiles.error().message};
  auto image = imaging::decodeImageFile(file);
  if (!image) return Error{image.error().message};
  // The decoded picture is measured again, because the cube is read by its real size and not by
  // what the header said.
  auto tiles = lutTilesAcross(*image);
  if (!tiles) return Error{file.string() + " is not a LUT image: " + tiles.error().message};
  return std::move(*image);
}

foundation::Result<imaging::Image> applyLook(const imaging::Image& lutImage, const imaging::Image& photo,
                                             Interpolation interpolation) {
  if (!photo || photo->isEmpty()) return Error{"the photo has no pixels"};
  if (auto tiles = lutTilesAcross(lutImage); !tiles) return Error{"not a LUT image: " + tiles.error().message};
  const imaging::CIImageRef input = imaging::CIImage::withImage(photo);
  const imaging::CIImageRef output =
      interpolation == Interpolation::tetrahedral ? tetrahedral(lutImage, input) : trilinear(lutImage, input);
  if (!output) return Error{"the colour cube could not be made"};
  // Made on the first call that gets this far and shared by later ones, so a run over many looks
  // sets up one context.
  static const auto context = imaging::CIContext::make();
  const imaging::CGImageRef bitmap = context->createCGImage(output, output->extent());
  if (!bitmap) return Error{"the look could not be rendered"};
  return imaging::imageWithCGImage(bitmap);
}

// The operation holds just its kernel and mode, so lutImage need not outlive it.
foundation::Result<std::shared_ptr<const imaging::CIPixelOperation>> lookOperation(const imaging::Image& lutImage,
                                                                                   Interpolation interpolation) {
  if (auto tiles = lutTilesAcross(lutImage); !tiles) return Error{"not a LUT image: " + tiles.error().message};
  auto operation = cubeOperation(lutImage, interpolation);
  if (!operation) return Error{"the colour cube could not be made"};
  return operation;
}

}  // namespace lut
