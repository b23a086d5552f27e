#pragma once
// GstCameraFeed: a live camera over a GStreamer source, given as a pipeline description of
// its source part ("v4l2src device=/dev/video0", "pipewiresrc target-object=42",
// "videotestsrc pattern=ball"). Frames are converted to RGBA as they arrive, at the source's
// rate, and cut to their centre in 3:4 portrait (the camera is held upright); the latest one
// is what frame() gives. A source that delivers JPEG (an MJPEG webcam) in that shape keeps
// each frame's bytes for stills. An error or the end of the stream (a camera
// unplugged) stops the pipeline, and the feed is no longer connected. A V4L2 camera with an
// exposure-bias control takes the bias there. The pipeline lives in the camera stack's module
// (CameraStack.h), loaded by the first start(); nothing of GStreamer shows outside this
// library. Thread-safe.
#include <memory>
#include <string>

#include "capture/CameraFeed.h"
#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"

namespace capture {

class VELORA_EXPORT GstCameraFeed : public CameraFeed {
 public:
  explicit GstCameraFeed(std::string sourceDescription);
  ~GstCameraFeed() override;  // stops the pipeline; waits for no callback in flight

  foundation::Status start() override;
  bool waitForPicture(double seconds) const override;
  imaging::Image frame(bool full, float bias) const override;
  std::shared_ptr<const std::vector<std::uint8_t>> jpegOf(const imaging::Image& frame) const override;
  bool isConnected() const override;
  bool setDeviceExposureBias(float bias) override;
  std::uint64_t frameCount() const override;

  const std::string& sourceDescription() const { return description_; }

 private:
  // The module's feed once start() made it; null before.
  std::shared_ptr<CameraFeed> live() const;

  std::string description_;
  mutable foundation::Mutex mutex_;
  std::shared_ptr<CameraFeed> live_ GUARDED_BY(mutex_);
};

}  // namespace capture
