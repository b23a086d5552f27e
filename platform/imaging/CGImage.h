#pragma once
// CGImage: an immutable bitmap of premultiplied RGBA8 pixels, rows top first. It shares its
// pixels with the image it came from or goes to (no copies). Safe to read from any thread.
#include <cstddef>
#include <memory>

#include "foundation/Export.h"
#include "imaging/Image.h"

namespace imaging {

class VELORA_EXPORT CGImage {
 public:
  // REQUIRES: pixels non-null with a width and height above 0.
  explicit CGImage(std::shared_ptr<const PixelBuffer> pixels) : pixels_(std::move(pixels)) {}

  std::size_t width() const { return static_cast<std::size_t>(pixels_->width); }
  std::size_t height() const { return static_cast<std::size_t>(pixels_->height); }
  const PixelBuffer& pixels() const { return *pixels_; }
  const std::shared_ptr<const PixelBuffer>& sharedPixels() const { return pixels_; }

 private:
  std::shared_ptr<const PixelBuffer> pixels_;
};

using CGImageRef = std::shared_ptr<const CGImage>;

// The bitmap of an image (UIImage.CGImage); null for the empty image or a null one.
VELORA_EXPORT CGImageRef CGImageOf(const Image& image);
// Size in pixels; 0 for a null bitmap.
VELORA_EXPORT std::size_t CGImageGetWidth(const CGImageRef& image);
VELORA_EXPORT std::size_t CGImageGetHeight(const CGImageRef& image);
// An image of scale 1 over the bitmap (UIImage initWithCGImage:); the empty image for null.
VELORA_EXPORT Image imageWithCGImage(const CGImageRef& image);

}  // namespace imaging
