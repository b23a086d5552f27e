#pragma once
// Inside the camera stack module: what its entry point hands out (CameraStack.h).
#include <vector>

#include "capture/VirtualCameras.h"

namespace capture::gstmodule {

// The machine's cameras as GStreamer's device monitor lists them now. REQUIRES: GStreamer
// initialised (the module's entry point did it).
std::vector<VirtualCameraSpec> listSystemCameras();

}  // namespace capture::gstmodule
