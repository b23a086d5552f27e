#pragma once
// CameraFeed: what one camera sees. A device (CaptureDevice.h) owns one and adds what the
// framework adds on top: the lock for configuration, the exposure bias kept as given, camera
// permission. Feeds are virtual pictures (FrameSource.h) or live GStreamer sources
// (GstCameraFeed.h). Thread-safe.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/Image.h"

namespace capture {

class VELORA_EXPORT CameraFeed {
 public:
  virtual ~CameraFeed() = default;

  // Begins delivering pictures (a live source starts streaming); an Error when the camera
  // cannot be opened. Starting a started feed does nothing.
  virtual foundation::Status start() { return foundation::okStatus(); }

  // Waits up to `seconds` for a first picture after start; false when none came.
  virtual bool waitForPicture(double seconds) const {
    (void)seconds;
    return true;
  }

  // The picture now with `bias` EV applied: a small one for previews or the full one for
  // stills (a live camera gives its one frame for both). None while there is no picture.
  virtual imaging::Image frame(bool full, float bias) const = 0;

  // The camera's own JPEG bytes for `frame`, when the camera delivered that picture as JPEG
  // (an MJPEG webcam); none otherwise.
  virtual std::shared_ptr<const std::vector<std::uint8_t>> jpegOf(const imaging::Image& frame) const {
    (void)frame;
    return nullptr;
  }

  // False once the camera is gone: unplugged, its stream ended or failed.
  virtual bool isConnected() const { return true; }

  // Puts `bias` on the camera's own exposure control; false when it has none (frames then
  // carry the bias, see applyExposureBias).
  virtual bool setDeviceExposureBias(float bias) {
    (void)bias;
    return false;
  }

  // Pictures delivered so far; a display draws again when it changes. A feed whose picture
  // changes with the clock (the generated scene) counts none.
  virtual std::uint64_t frameCount() const { return 0; }
};

// Pictures delivered by every live feed of the process so far: a display that shows cameras
// draws again when it changes.
VELORA_EXPORT std::uint64_t picturesDelivered();

// `image` with every colour multiplied by 2^bias (clamped); the same image for bias 0.
VELORA_EXPORT imaging::Image applyExposureBias(const imaging::Image& image, float bias);

}  // namespace capture
