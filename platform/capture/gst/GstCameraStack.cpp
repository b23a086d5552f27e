// The camera stack module's entry point: initialises GStreamer and hands out the stack. Loaded
// and entered once, by capture::detail::cameraStack().
#include "GstCameraStack.h"

#include <gst/gst.h>

#include "GstLiveFeed.h"
#include "capture/CameraStack.h"

namespace capture::gstmodule {
namespace {

class GstCameraStack final : public detail::CameraStack {
 public:
  std::unique_ptr<CameraFeed> makeFeed(const std::string& description) const override {
    return std::make_unique<LiveFeed>(description);
  }
  std::vector<VirtualCameraSpec> systemCameras() const override { return listSystemCameras(); }
};

}  // namespace
}  // namespace capture::gstmodule

extern "C" VELORA_EXPORT const capture::detail::CameraStack* velora_capture_camera_stack(std::string* error) {
  GError* failure = nullptr;
  if (!gst_init_check(nullptr, nullptr, &failure)) {
    *error =
        std::string("GStreamer does not start: ") + (failure && failure->message ? failure->message : "unknown reason");
    g_clear_error(&failure);
    return nullptr;
  }
  static const capture::gstmodule::GstCameraStack stack;
  return &stack;
}
