#pragma once
// Image managers: load an asset's picture at a target size.
//
// Requests are served synchronously: the result handler runs exactly once, on the calling
// thread, before requestImageForAsset returns (also when the options do not ask for
// synchronous delivery). It receives the image, or null when there is none (an empty or
// video asset, a missing, unreadable or corrupt file). Targets below the size of the
// derivative made at import are served from it; larger targets and PHImageManagerMaximumSize
// read the original. Pictures are never enlarged. Thread-safe; keeps no cache.
#include <functional>
#include <memory>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "imaging/Image.h"

namespace photos {

class PHAsset;

// The asset's full size.
inline constexpr imaging::Size PHImageManagerMaximumSize{-1, -1};

enum PHImageContentMode : int {
  PHImageContentModeAspectFit = 0,
  PHImageContentModeAspectFill = 1,
};

enum PHImageRequestOptionsDeliveryMode : int {
  PHImageRequestOptionsDeliveryModeOpportunistic = 0,
  PHImageRequestOptionsDeliveryModeHighQualityFormat = 1,
  PHImageRequestOptionsDeliveryModeFastFormat = 2,
};

enum PHImageRequestOptionsResizeMode : int {
  PHImageRequestOptionsResizeModeNone = 0,
  PHImageRequestOptionsResizeModeFast = 1,   // about the target size
  PHImageRequestOptionsResizeModeExact = 2,  // exactly the fitted size
};

class VELORA_EXPORT PHImageRequestOptions {
 public:
  void setDeliveryMode(int mode) { deliveryMode_ = mode; }
  void setResizeMode(int mode) { resizeMode_ = mode; }
  void setSynchronous(bool synchronous) { synchronous_ = synchronous; }
  // Every asset is on this device; the setting is kept and changes nothing.
  void setNetworkAccessAllowed(bool allowed) { networkAccessAllowed_ = allowed; }

  int deliveryMode() const { return deliveryMode_; }
  int resizeMode() const { return resizeMode_; }
  bool isSynchronous() const { return synchronous_; }
  bool isNetworkAccessAllowed() const { return networkAccessAllowed_; }

 private:
  int deliveryMode_ = PHImageRequestOptionsDeliveryModeOpportunistic;
  int resizeMode_ = PHImageRequestOptionsResizeModeFast;
  bool synchronous_ = false;
  bool networkAccessAllowed_ = false;
};

using PHImageResultHandler = std::function<void(const imaging::Image& result)>;
using PHImageRequestID = int;

class VELORA_EXPORT PHImageManager : public foundation::Object {
 public:
  // The process's shared manager.
  static const std::shared_ptr<PHImageManager>& defaultManager();

  // `targetSize` in pixels, or PHImageManagerMaximumSize. Aspect fit scales the picture to
  // lie inside the target, aspect fill to cover it. Returns the request's number.
  PHImageRequestID requestImageForAsset(const PHAsset& asset, imaging::Size targetSize, int contentMode,
                                        const PHImageRequestOptions& options,
                                        const PHImageResultHandler& resultHandler);

  std::string className() const override { return "PHImageManager"; }
};

// A manager meant to be made per request; it serves requests exactly as PHImageManager does.
class VELORA_EXPORT PHCachingImageManager : public PHImageManager {
 public:
  std::string className() const override { return "PHCachingImageManager"; }
};

}  // namespace photos
