/*
 * Builds recipe chains: a bitmap leaf, or an operation node that owns its input and so keeps the
 * whole chain alive. A null part gives a null image, so factory calls can be nested without checks
 * between them.
 */
#include "imaging/CIImage.h"

namespace imaging {

CIImageRef CIImage::withImage(const Image& image) { return withCGImage(CGImageOf(image)); }

CIImageRef CIImage::withCGImage(CGImageRef bitmap) {
  if (!bitmap) return nullptr;
  const Rect extent{0, 0, static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())};
  return std::make_shared<const CIImage>(extent, std::move(bitmap), nullptr, nullptr);
}

CIImageRef CIImage::applying(CIImageRef input, std::shared_ptr<const CIPixelOperation> operation) {
  if (!input || !operation) return nullptr;
  const Rect extent = input->extent();
  return std::make_shared<const CIImage>(extent, nullptr, std::move(input), std::move(operation));
}

foundation::Value toValue(const CIImageRef& image) {
  if (!image) return foundation::Value();
  // The value is built from a pointer to a mutable Object, so const is cast away here;
  // ciImageFromValue restores it.
  return foundation::Value(
      std::const_pointer_cast<foundation::Object>(std::static_pointer_cast<const foundation::Object>(image)));
}

CIImageRef ciImageFromValue(const foundation::Value& value) { return value.as<const CIImage>(); }

}  // namespace imaging
