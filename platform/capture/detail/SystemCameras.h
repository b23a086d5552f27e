#pragma once
// Internals of capture/SystemCameras.h that its tests and the camera stack module reach (exported
// for them): not part of the library's interface.
#include <map>
#include <string>

#include "capture/VirtualCameras.h"
#include "foundation/Export.h"

namespace capture::detail {

// What the device monitor says of one camera.
struct CameraDescription {
  std::string name;                               // the device's display name
  std::map<std::string, std::string> properties;  // the device's properties, as text
};

// The position of a described camera: front when built in and facing its user, back when a
// library names it as facing away, unspecified otherwise.
VELORA_EXPORT AVCaptureDevicePosition positionOfCamera(const CameraDescription& camera);

// The property `key` of a described camera; empty when it has none.
VELORA_EXPORT std::string propertyOf(const CameraDescription& camera, const std::string& key);

}  // namespace capture::detail
