#pragma once
// AVCaptureDevice: one camera. Devices are listed by devicesWithMediaType in the platform's
// order (see VirtualCameras.h); the same camera is the same object until the list is
// configured anew, and a camera that went away (unplugged) is no longer listed. What the
// camera sees comes from its feed (CameraFeed.h), which streams from the first time the
// device is opened with camera access granted. Exposure target bias is changed only while
// the device is locked for configuration. Thread-safe.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/MediaTypes.h"
#include "capture/VirtualCameras.h"
#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Result.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Image.h"

namespace capture {

class CameraFeed;

enum AVAuthorizationStatus : long {
  AVAuthorizationStatusNotDetermined = 0,
  AVAuthorizationStatusRestricted = 1,
  AVAuthorizationStatusDenied = 2,
  AVAuthorizationStatusAuthorized = 3,
};

class VELORA_EXPORT AVCaptureDevice : public foundation::Object {
 public:
  // Every camera for AVMediaTypeVideo, in listing order; none for other media types.
  static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);
  static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);

  // Camera permission (see CameraPermission.h for where answers come from and are kept).
  static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
  // The first time, the host's prompt answers; afterwards the stored answer. The handler runs
  // on a queue of the framework, never on the caller's thread.
  static void requestAccessForMediaType(const std::string& mediaType, std::function<void(bool granted)> handler);

  explicit AVCaptureDevice(VirtualCameraSpec spec);
  ~AVCaptureDevice() override;

  const std::string& uniqueID() const { return uniqueID_; }
  const std::string& localizedName() const { return name_; }
  // The GStreamer source the camera streams from; empty for a virtual picture.
  const std::string& sourceDescription() const { return spec_.pipeline; }
  AVCaptureDevicePosition position() const { return spec_.position; }
  bool hasMediaType(const std::string& mediaType) const { return mediaType == AVMediaTypeVideo; }
  bool failsCapture() const { return spec_.failsCapture; }
  // False once the camera went away (unplugged, its stream ended or failed).
  bool isConnected() const;

  // Opens the camera for an input: an Error when it cannot be used. With camera access
  // granted the feed starts streaming now; otherwise once access is granted.
  foundation::Status open();
  // Waits up to `seconds` for the camera's first picture (see open); false when none came.
  bool waitForPicture(double seconds) const;
  // Pictures the camera delivered so far; a display draws again when it changes.
  std::uint64_t frameCount() const;

  // Fails with an Error when the device cannot be configured. Locking a locked device
  // succeeds; the lock is held until unlockForConfiguration.
  foundation::Status lockForConfiguration();
  void unlockForConfiguration();
  bool isLockedForConfiguration() const;

  // The bias in EV. Setting it needs the lock (without it nothing changes and a diagnostic
  // is written); the value is kept as given. A camera with an exposure-bias control of its
  // own takes it there; for any other the frames carry it. The handler, if any, runs on a
  // framework queue.
  float exposureTargetBias() const;
  void setExposureTargetBias(float bias, std::function<void(double syncTime)> handler);
  float minExposureTargetBias() const { return -8; }
  float maxExposureTargetBias() const { return 8; }

  // The camera's picture at this instant with the exposure bias applied: a small frame for
  // previews, a full-resolution one for stills. None while camera access is not granted.
  imaging::Image previewFrame() const;
  imaging::Image stillFrame() const;

  // A still as the camera delivers it: JPEG bytes (quality 0.92) and the image they decode to.
  struct StillPhoto {
    std::shared_ptr<const std::vector<std::uint8_t>> jpeg;
    imaging::Image decoded;
  };
  // The still of this instant as a photo (an error while camera access is not granted). While the picture and the bias
  // stay as they are (a camera fed from a file) it is the same photo, encoded and decoded once.
  foundation::Result<StillPhoto> stillPhoto() const;

  std::string className() const override { return "AVCaptureDevice"; }
  std::string description() const override;

 private:
  VirtualCameraSpec spec_;
  std::string uniqueID_;
  std::string name_;
  // Starts the feed when access is granted and it has not started; false when it did not.
  // A feed that failed to start is not tried again: its reason is told once (see
  // cameraProblems).
  bool ensureStreaming() const;
  float frameBias() const;  // the bias the frames carry (0 when the camera applies it)

  std::shared_ptr<CameraFeed> source_;
  mutable foundation::Mutex mutex_;
  bool locked_ GUARDED_BY(mutex_) = false;
  float bias_ GUARDED_BY(mutex_) = 0;
  bool biasOnDevice_ GUARDED_BY(mutex_) = false;
  mutable bool streaming_ GUARDED_BY(mutex_) = false;
  mutable bool failed_ GUARDED_BY(mutex_) = false;  // its feed did not start
  mutable foundation::Mutex photoMutex_;
  mutable std::weak_ptr<const imaging::UIImage> photoFrame_ GUARDED_BY(photoMutex_);  // what photo_ shows
  mutable StillPhoto photo_ GUARDED_BY(photoMutex_);
};

// Why cameras of the process could not be used, each camera's reason once, oldest first: a
// window shows the last to the person instead of a black picture. cameraProblemCount() is
// how many there are, cheap enough to ask at every frame. Thread-safe.
VELORA_EXPORT std::vector<std::string> cameraProblems();
VELORA_EXPORT std::size_t cameraProblemCount();

}  // namespace capture
