/*
 * Wraps a platform image's pixel buffer as a bitmap and back again. The null and empty check on
 * the way in upholds CGImage's precondition.
 */
#include "imaging/CGImage.h"

namespace imaging {

CGImageRef CGImageOf(const Image& image) {
  if (!image || image->isEmpty()) return nullptr;
  return std::make_shared<const CGImage>(image->pixels());
}

std::size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
std::size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }

Image imageWithCGImage(const CGImageRef& image) {
  if (!image) return UIImage::empty();
  return UIImage::withPixels(image->sharedPixels(), 1.0);
}

}  // namespace imaging
