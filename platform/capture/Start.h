#pragma once
// The camera stack's start. A program that shows real or GStreamer cameras calls start() once
// from its main, before it makes capture objects on other threads; libraries and extension
// modules never call it. start() is the program's consent to GStreamer, whose plugin registry,
// threads and settings are the whole process's: GStreamer itself is loaded and initialised
// later, once, by the first GStreamer camera that starts or the first listing of the machine's
// cameras (CameraStack.h), so that a program's start (and its --help) does not pay for it.
// Without start(), a GStreamer camera or the machine's camera list reports that the camera
// stack was not started instead of starting it. Virtual cameras fed from pictures need no start.
#include "foundation/Export.h"
#include "foundation/Result.h"

namespace capture {

// Allows the camera stack to start when a camera first needs it. Succeeds: a GStreamer that
// cannot be loaded or started is the Error of the first camera that needs it.
VELORA_EXPORT foundation::Status start();

// OK once start() was called; otherwise the Error that explains why no camera starts.
// Thread-safe.
VELORA_EXPORT foundation::Status checkStarted();

}  // namespace capture
