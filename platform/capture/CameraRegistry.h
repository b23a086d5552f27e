#pragma once
// The listed cameras of the process (internal to the capture library). Thread-safe.
#include <memory>
#include <mutex>
#include <vector>

#include "capture/CaptureDevice.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"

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
  std::mutex mutex_;
  bool configured_ = false;                                // GUARDED_BY(mutex_)
  bool system_ = false;                                    // GUARDED_BY(mutex_)
  std::vector<std::shared_ptr<AVCaptureDevice>> devices_;  // GUARDED_BY(mutex_)
};

// True once the user granted the camera: until then, and after a refusal, cameras deliver no
// picture (no preview frames, no stills).
bool cameraAccessGranted();

// The framework's own serial queue: permission answers, still captures, device callbacks.
std::shared_ptr<dispatch::Queue> frameworkQueue();

}  // namespace capture
