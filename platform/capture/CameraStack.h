#pragma once
// The camera stack: GStreamer behind one entry point, in a module of its own
// (libvelora_capture_gst.so, beside the platform libraries), loaded and started the first time a
// GStreamer camera starts or the machine's cameras are listed, so that a program that shows
// none (a --help, the virtual cameras of a test) never loads GStreamer and what it links.
// Internal to the capture library.
#include <memory>
#include <string>
#include <vector>

#include "capture/CameraFeed.h"
#include "capture/VirtualCameras.h"
#include "foundation/Export.h"
#include "foundation/Result.h"

namespace capture::detail {

// Every member is thread-safe.
class VELORA_EXPORT CameraStack {
 public:
  // A live camera over the GStreamer source `description`, not started (GstCameraFeed.h).
  virtual std::unique_ptr<CameraFeed> makeFeed(const std::string& description) const = 0;
  // The machine's cameras now (SystemCameras.h).
  virtual std::vector<VirtualCameraSpec> systemCameras() const = 0;

 protected:
  ~CameraStack() = default;
};

// The camera stack. The first call after capture::start() loads the module and initialises
// GStreamer on the calling thread (thread-safe: one caller loads, the others wait for it);
// every later call gives the same stack or the same Error. An Error before capture::start(),
// or when the module or GStreamer cannot be loaded or started.
VELORA_EXPORT foundation::Result<const CameraStack*> cameraStack();

// Counts one picture a live feed delivered (picturesDelivered()); called by the module.
VELORA_EXPORT void countPictureDelivered();

// The module's one entry point, by this name: initialises GStreamer and gives the stack, or
// null with the reason in `*error`. Called once, by cameraStack().
using CameraStackEntry = const CameraStack* (*)(std::string* error);
inline constexpr const char* kCameraStackEntry = "velora_capture_camera_stack";
inline constexpr const char* kCameraStackModule = "libvelora_capture_gst.so";

}  // namespace capture::detail
