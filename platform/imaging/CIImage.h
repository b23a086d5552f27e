#pragma once
// CIImage: a Core Image image, a recipe the rendering context evaluates: either a bitmap, or
// another CIImage with a per-pixel operation applied. Immutable; safe to share between threads.
#include <memory>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Value.h"
#include "imaging/CGImage.h"
#include "imaging/CIPixelOperation.h"
#include "imaging/Image.h"

namespace imaging {

class CIImage;
using CIImageRef = std::shared_ptr<const CIImage>;

class VELORA_EXPORT CIImage : public foundation::Object {
 public:
  // initWithImage: the image's bitmap; null for the empty image (no bitmap).
  static CIImageRef withImage(const Image& image);
  // The bitmap itself; null for a null bitmap.
  static CIImageRef withCGImage(CGImageRef bitmap);
  // `input` with `operation` applied to every pixel; same extent. Null when either is null.
  static CIImageRef applying(CIImageRef input, std::shared_ptr<const CIPixelOperation> operation);

  // The rectangle the image covers, in pixels, origin (0, 0).
  Rect extent() const { return extent_; }

  // The recipe: a bitmap image has bitmap(); an operation image has input() and operation().
  const CGImageRef& bitmap() const { return bitmap_; }
  const CIImageRef& input() const { return input_; }
  const std::shared_ptr<const CIPixelOperation>& operation() const { return operation_; }

  std::string className() const override { return "CIImage"; }

  // Made through the factories above; public for std::make_shared.
  CIImage(Rect extent, CGImageRef bitmap, CIImageRef input, std::shared_ptr<const CIPixelOperation> operation)
      : extent_(extent), bitmap_(std::move(bitmap)), input_(std::move(input)), operation_(std::move(operation)) {}

 private:
  Rect extent_;
  CGImageRef bitmap_;
  CIImageRef input_;
  std::shared_ptr<const CIPixelOperation> operation_;
};

// CIImages travel through key-value settings as objects of class "CIImage"; null stays null.
VELORA_EXPORT foundation::Value toValue(const CIImageRef& image);
VELORA_EXPORT CIImageRef ciImageFromValue(const foundation::Value& value);

}  // namespace imaging
