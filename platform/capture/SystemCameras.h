#pragma once
// The machine's own cameras, as GStreamer's device monitor finds them: PipeWire cameras where
// PipeWire runs (each listed once, as PipeWire shows them), otherwise V4L2 cameras. A camera
// built into the machine and facing its user is the front camera; a camera a library names
// as facing away is the back one; any other (a USB webcam) has no position, so the choice of
// the back camera falls back to the first listed. Thread-safe.
#include <vector>

#include "capture/VirtualCameras.h"
#include "foundation/Export.h"

namespace capture {

// The machine's cameras now, in the monitor's order, each a camera spec over a GStreamer
// source; none when there is none (or GStreamer does not start).
VELORA_EXPORT std::vector<VirtualCameraSpec> systemCameras();

// From now on the listed cameras are the machine's, looked up again at every listing (a
// camera plugged in appears, one unplugged goes); replaces cameras set before.
VELORA_EXPORT void useSystemCameras();

}  // namespace capture
