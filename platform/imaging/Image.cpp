/*
 * Builds images over shared pixels, with one shared instance returned for null or sizeless input.
 * withPixels does the checks and replaces a scale that is not positive, since the constructor
 * checks nothing and size divides by the scale.
 */
#include "imaging/Image.h"

#include <cstdio>

namespace imaging {

UIImage::UIImage(std::shared_ptr<const PixelBuffer> pixels, double scale) : pixels_(std::move(pixels)), scale_(scale) {}

Image UIImage::empty() {
  static const Image instance = std::make_shared<const UIImage>(nullptr, 1.0);
  return instance;
}

Image UIImage::withPixels(std::shared_ptr<const PixelBuffer> pixels, double scale) {
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return empty();
  // The negated test also catches NaN, which a plain scale <= 0 would let through.
  if (!(scale > 0)) scale = 1.0;
  return std::make_shared<const UIImage>(std::move(pixels), scale);
}

Size UIImage::size() const {
  if (!pixels_) return {};
  return {pixels_->width / scale_, pixels_->height / scale_};
}

std::string UIImage::description() const {
  if (isEmpty()) return "<UIImage empty {0, 0}>";
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "<UIImage {%g, %g} scale %g>", size().width, size().height, scale_);
  return buffer;
}

foundation::Value toValue(const Image& image) {
  // A null Image goes in as the empty image, so the Value is built from an object either way.
  return foundation::Value(std::const_pointer_cast<foundation::Object>(
      std::static_pointer_cast<const foundation::Object>(image ? image : UIImage::empty())));
}

Image imageFromValue(const foundation::Value& value) { return value.as<const UIImage>(); }

}  // namespace imaging
