/*
 * Turns the filter's current settings into a recipe: the cube floats become a kernel table here,
 * while pixels are mapped only when a context runs the operation. Settings changed afterwards
 * don't affect an image already returned.
 */
#include "imaging/CIColorCube.h"

#include "foundation/Data.h"
#include "imaging/ColorCubeKernel.h"

namespace imaging {

namespace {

class ColorCubeOperation : public CIPixelOperation {
 public:
  explicit ColorCubeOperation(std::shared_ptr<const ColorCubeKernel> kernel) : kernel_(std::move(kernel)) {}
  void apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const override {
    kernel_->apply(in, out, count);
  }

 private:
  std::shared_ptr<const ColorCubeKernel> kernel_;
};

}  // namespace

CIImageRef CIColorCube::outputImage() const {
  const auto input = ciImageFromValue(valueForKey(kCIInputImageKey));
  const auto data = valueForKey("inputCubeData").as<foundation::Data>();
  const foundation::Value dimensionValue = valueForKey("inputCubeDimension");
  const std::int64_t* dimension = dimensionValue.asInteger();
  if (!input || !data || !dimension) return nullptr;
  // Checked before the cast and the cubing, so a negative or huge number can't wrap n * n * n.
  if (*dimension < ColorCubeKernel::kMinDimension || *dimension > ColorCubeKernel::kMaxDimension) return nullptr;
  const std::size_t n = static_cast<std::size_t>(*dimension);
  // Dimension 2 needs exactly 2 * 2 * 2 * 4 * 4 = 128 bytes.
  if (!data->bytes() || data->length() != n * n * n * 4 * sizeof(float)) return nullptr;
  auto kernel = ColorCubeKernel::make(static_cast<const float*>(data->bytes()), static_cast<int>(n));
  if (!kernel) return nullptr;
  return CIImage::applying(input, std::make_shared<ColorCubeOperation>(std::move(kernel)));
}

}  // namespace imaging
