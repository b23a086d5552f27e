/*
 * Lists the machine's cameras through the camera stack and works out which way a described camera
 * faces. A reported location is preferred to words in the camera's name, and both are compared in
 * lower case. A stack that cannot be had becomes a diagnostic and an empty list, so callers of
 * systemCameras() see no error.
 */
#include "capture/SystemCameras.h"

#include <algorithm>
#include <cctype>

#include "capture/CameraRegistry.h"
#include "capture/CameraStack.h"
#include "capture/detail/SystemCameras.h"
#include "foundation/Log.h"

namespace capture {
namespace {
using detail::CameraDescription;

std::string lower(std::string text) {
  // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which is
  // undefined.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::string detail::propertyOf(const CameraDescription& camera, const std::string& key) {
  auto it = camera.properties.find(key);
  return it == camera.properties.end() ? std::string() : it->second;
}

AVCaptureDevicePosition detail::positionOfCamera(const CameraDescription& camera) {
  // libcamera (directly or through PipeWire) knows where a sensor faces.
  std::string location = lower(propertyOf(camera, "api.libcamera.location"));
  if (location == "front") return AVCaptureDevicePositionFront;
  if (location == "back") return AVCaptureDevicePositionBack;
  // Returns before the name is searched, so an external camera called "Front Desk" stays
  // unspecified.
  if (location == "external") return AVCaptureDevicePositionUnspecified;
  // A V4L2 camera tells only its name; a built-in one calls itself so.
  std::string name = lower(camera.name);
  for (const char* word : {"integrated", "built-in", "builtin", "internal", "user facing", "user-facing", "front"})
    if (name.find(word) != std::string::npos) return AVCaptureDevicePositionFront;
  if (name.find("world facing") != std::string::npos || name.find("rear") != std::string::npos)
    return AVCaptureDevicePositionBack;
  return AVCaptureDevicePositionUnspecified;
}

std::vector<VirtualCameraSpec> systemCameras() {
  auto stack = detail::cameraStack();
  if (!stack) {
    foundation::Log::diagnostic("capture: no cameras: " + stack.error().message);
    return {};
  }
  return (*stack)->systemCameras();
}

void useSystemCameras() { CameraRegistry::shared().useSystemCameras(); }

}  // namespace capture
