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
  std::vector<std::shared_ptr<AVCaptureDevice>> devices();

 private:
  std::mutex mutex_;
  bool configured_ = false;                                // GUARDED_BY(mutex_)
  std::vector<std::shared_ptr<AVCaptureDevice>> devices_;  // GUARDED_BY(mutex_)
};

// The framework's own serial queue: permission answers, still captures, device callbacks.
std::shared_ptr<dispatch::Queue> frameworkQueue();

}  // namespace capture
