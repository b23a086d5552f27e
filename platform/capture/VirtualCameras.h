#pragma once
// The cameras a host sets up: each fed from an image file (cropped to a 3:4 portrait
// picture), from a generated moving scene, or from a GStreamer source (a pipeline
// description, a real camera or a test source); the host says which cameras exist, in which
// order they are listed, and which of them fail. The machine's own cameras are listed by
// SystemCameras.h. Thread-safe; configure before a session is built (devices already handed
// out keep their configuration).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/MediaTypes.h"
#include "foundation/Export.h"
#include "foundation/Result.h"

namespace capture {

struct VirtualCameraSpec {
  AVCaptureDevicePosition position = AVCaptureDevicePositionBack;
  // The picture: an image file, or none for the generated moving scene.
  std::optional<std::filesystem::path> imageFile;
  // A GStreamer source ("videotestsrc pattern=ball"); when set, it is the picture.
  std::string pipeline;
  bool canOpen = true;        // false: making an input from it fails
  bool canConfigure = true;   // false: lockForConfiguration fails
  bool failsCapture = false;  // true: still captures report an error
  std::string name;           // empty: "Back Camera" / "Front Camera" / "Camera"
};

// Replaces the list of cameras (the order is the platform's listing order).
VELORA_EXPORT void setVirtualCameras(std::vector<VirtualCameraSpec> cameras);
// The default: a back and a front camera, both showing the generated scene.
VELORA_EXPORT std::vector<VirtualCameraSpec> defaultVirtualCameras();

// Parses what a host's user types: "back=FILE", "front=scene", "unspecified=scene";
// modifiers after a comma: "back=scene,broken" (cannot be opened), ",locked" (cannot be
// configured), ",fails" (captures fail). "gst:DESCRIPTION" is a GStreamer source, position
// unspecified, or "front=gst:DESCRIPTION" with a position; its text is taken whole (commas
// belong to the description).
VELORA_EXPORT std::optional<VirtualCameraSpec> parseVirtualCamera(const std::string& text, std::string& problem);

// Sets the cameras from what a user typed, in listing order (each as parseVirtualCamera
// reads it); one "none" for no camera, one "system" for the machine's cameras. Nothing given
// changes nothing. An Error names the text that is wrong.
VELORA_EXPORT foundation::Status setCameras(const std::vector<std::string>& texts);

}  // namespace capture
