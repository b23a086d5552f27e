// CIFilterLut's filtering: a look's LUT image turned into a colour cube and applied to a photo.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/LutGeometry.h"
#include "foundation/Data.h"
#include "foundation/Log.h"
#include "imaging/CGBitmapContext.h"
#include "imaging/CGImage.h"
#include "imaging/CIContext.h"
#include "imaging/CIFilter.h"
#include "imaging/CIImage.h"
#include "imaging/ImageNamed.h"

namespace {

constexpr const char* kFallbackLook = "film2.png";

std::string describeSize(const imaging::Size& size) {
  return "(" + foundation::describe(size.width) + ", " + foundation::describe(size.height) + ")";
}

}  // namespace

imaging::Image CIFilterLut::metodoFiltroSemplice(const std::string& filterName,
                                                 const imaging::Image& imageToFilter) const {
  // The shared answer of every early return below, so a failed step never yields a partly
  // processed photo.
  const imaging::Image result = imaging::UIImage::empty();
  foundation::logLine("PRE Resize IMG");
  foundation::logLine("ORIGINAL SIZE:", describeSize(imageToFilter ? imageToFilter->size() : imaging::Size{}));
  foundation::logLine("lut filtername", filterName);

  // The filter comes back with its cube set but without an input image; the photo is attached
  // further down.
  const std::shared_ptr<imaging::CIFilter> filter = metodoColorCubeFromLUT(filterName);
  const imaging::CIImageRef input = imaging::CIImage::withImage(imageToFilter);
  if (!filter) return result;
  filter->setValue(imaging::toValue(input), imaging::kCIInputImageKey);

  const imaging::CIImageRef output = filter->outputImage();
  if (!output) return result;
  // Rendering the output's whole extent, not a fixed rectangle, is what keeps the photo's own
  // size.
  const imaging::CGImageRef bitmap = context->createCGImage(output, output->extent());
  if (!bitmap) return result;
  imaging::Image filtered = imaging::imageWithCGImage(bitmap);
  foundation::logLine("Autorelease - right process IMG");
  return filtered;
}

std::shared_ptr<imaging::CIFilter> CIFilterLut::metodoColorCubeFromLUT(const std::string& name) const {
  // The LUT image is decoded once and serves both the size check and the pixel data.
  imaging::Image lut = imaging::imageNamed(name);
  if (!lut) {
    foundation::logLine("filtername nill");
    // If the fallback is missing too, lut stays empty and the geometry check below rejects it.
    lut = imaging::imageNamed(kFallbackLook);
  }
  const imaging::CGImageRef bitmap = imaging::CGImageOf(lut);
  const lutfilter::LutGeometry geometry{imaging::CGImageGetWidth(bitmap), imaging::CGImageGetHeight(bitmap)};
  // Must pass before any pixels are converted: fillCube walks 64 tiles of 64 x 64 pixels without
  // bounds checks. A 512 x 512 image fits, as 8 tiles across and 8 down.
  if (!geometry.valid()) {
    foundation::NSLog("Invalid colorLUT %@", {name});
    return nullptr;
  }

  const imaging::PixelBytes bytes = metodoPixelDataFromImage(lut);
  // Allocated with malloc because the Data object below adopts the buffer instead of copying it.
  // fillCube writes 64 * 64 * 64 entries of 4 floats, which is 1048576 floats or 4194304 bytes.
  auto* cube = static_cast<float*>(std::malloc(lutfilter::kCubeBytes));
  if (!cube) return nullptr;
  lutfilter::fillCube(geometry, bytes.data(), cube);
  // From here on the Data object owns the buffer, so the early return for a missing filter needs
  // no free.
  const std::shared_ptr<foundation::Data> data = foundation::Data::withBytesNoCopy(cube, lutfilter::kCubeBytes, true);

  std::shared_ptr<imaging::CIFilter> filter = imaging::CIFilter::filterWithName("CIColorCube");
  if (!filter) return nullptr;
  filter->setValue(foundation::Value(std::static_pointer_cast<foundation::Object>(data)), "inputCubeData");
  // Has to match the cube data: the filter expects dimension cubed entries of four floats.
  filter->setValue(foundation::Value(lutfilter::kCubeDimension), "inputCubeDimension");
  return filter;
}

imaging::PixelBytes CIFilterLut::metodoPixelDataFromImage(const imaging::Image& image) const {
  const imaging::CGImageRef bitmap = imaging::CGImageOf(image);
  const std::size_t width = imaging::CGImageGetWidth(bitmap);
  const std::size_t height = imaging::CGImageGetHeight(bitmap);
  // Left unwritten: the drawing below covers every byte. Copying the image's pixels onto the
  // buffer gives the bytes that compositing them onto a zeroed one would.
  imaging::PixelBytes bytes(width * height * 4);
  // Rows are packed at width * 4 bytes, the stride fillCube assumes. Alpha last in a little-endian
  // 32-bit word puts alpha first in memory, which is why fillCube takes red from byte 3.
  const imaging::CGContextRef context =
      imaging::CGBitmapContextCreate(bytes.data(), width, height, 8, width * 4, imaging::CGColorSpaceCreateDeviceRGB(),
                                     imaging::kCGImageAlphaPremultipliedLast | imaging::kCGBitmapByteOrder32Little);
  // Nothing gets drawn without a context, so the unwritten buffer is zeroed before it is returned.
  if (!context) {
    std::fill(bytes.begin(), bytes.end(), 0);
    return bytes;
  }
  imaging::CGContextSetBlendMode(context, imaging::kCGBlendModeCopy);
  imaging::CGContextDrawImage(context, {0, 0, static_cast<double>(width), static_cast<double>(height)}, bitmap);
  return bytes;
}
