#pragma once
// The listed cameras of the process (internal to the capture library). Thread-safe.
#include <memory>
#include <mutex>
#include <vector>

#include "capture/CaptureDevice.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"

namespace capture {

class CameraRegistry {
 public:
  static CameraRegistry& shared();
  void configure(std::vector<VirtualCameraSpec> cameras);
  // Lists the machine's cameras (SystemCameras.h), found again at each listing.
  void useSystemCameras();
  // The connected cameras, in listing order.
  std::vector<std::shared_ptr<AVCaptureDevice>> devices();

 private:
  foundation::Mutex mutex_;
  bool configured_ GUARDED_BY(mutex_) = false;
  bool system_ GUARDED_BY(mutex_) = false;
  std::vector<std::shared_ptr<AVCaptureDevice>> devices_ GUARDED_BY(mutex_);
};

// True once the user granted the camera: until then, and after a refusal, cameras deliver no
// picture (no preview frames, no stills).
bool cameraAccessGranted();

// The framework's own serial queue: permission answers, still captures, device callbacks.
// Exported for the camera stack module.
VELORA_EXPORT std::shared_ptr<dispatch::Queue> frameworkQueue();

}  // namespace capture
