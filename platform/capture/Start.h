#pragma once
// The camera stack's start. A program that shows real or GStreamer cameras calls start() once
// from its main, before it makes capture objects on other threads; libraries and extension
// modules never call it. GStreamer is initialised here (its plugin registry, its own threads
// and settings for the whole process), on the calling thread, and nowhere else: without
// start(), a GStreamer camera or the machine's camera list reports that the camera stack was
// not started instead of starting it on whatever thread meets it first. Virtual cameras fed
// from pictures need no start.
#include "foundation/Result.h"

namespace capture {

// Starts GStreamer. A second call changes nothing and returns the first call's result.
foundation::Status start();

// OK once start() has succeeded; otherwise the Error that explains why no camera starts.
// Thread-safe.
foundation::Status checkStarted();

}  // namespace capture
