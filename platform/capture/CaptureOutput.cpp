/*
 * Gives thread-safe access to the settings of connections and outputs, and takes stills. An
 * output's session and connection are set by AVCaptureSession, its friend, and only read here. A
 * still request notes both on the calling thread, then checks them and takes the photo on the
 * framework's serial queue, where the handler gets either a buffer or an error. The buffer's JPEG
 * and decoded image are then passed on as data without copying the bytes.
 */
#include "capture/CaptureOutput.h"

#include "capture/CameraRegistry.h"
#include "capture/CaptureSession.h"
#include "foundation/ThreadAnnotations.h"
#include "ui/ImageWithData.h"

namespace capture {

AVCaptureVideoOrientation AVCaptureConnection::videoOrientation() const {
  foundation::MutexLock lock(mutex_);
  return orientation_;
}
void AVCaptureConnection::setVideoOrientation(AVCaptureVideoOrientation orientation) {
  foundation::MutexLock lock(mutex_);
  orientation_ = orientation;
}
AVCaptureVideoStabilizationMode AVCaptureConnection::preferredVideoStabilizationMode() const {
  foundation::MutexLock lock(mutex_);
  return stabilization_;
}
void AVCaptureConnection::setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationMode mode) {
  foundation::MutexLock lock(mutex_);
  stabilization_ = mode;
}
// Reads through the getter, which takes the lock itself. Modes other than automatic come back
// unchanged, including off.
AVCaptureVideoStabilizationMode AVCaptureConnection::activeVideoStabilizationMode() const {
  auto mode = preferredVideoStabilizationMode();
  return mode == AVCaptureVideoStabilizationModeAuto ? AVCaptureVideoStabilizationModeStandard : mode;
}

std::shared_ptr<AVCaptureConnection> AVCaptureOutput::connectionWithMediaType(const std::string& mediaType) const {
  if (mediaType != AVMediaTypeVideo) return nullptr;
  foundation::MutexLock lock(mutex_);
  return connection_;
}

std::vector<std::shared_ptr<AVCaptureConnection>> AVCaptureOutput::connections() const {
  foundation::MutexLock lock(mutex_);
  if (!connection_) return {};
  return {connection_};
}

// The output holds its session weakly, so this is null once the session is destroyed as well as
// when there was none.
std::shared_ptr<AVCaptureSession> AVCaptureOutput::session() const {
  foundation::MutexLock lock(mutex_);
  return session_.lock();
}

std::map<std::string, std::string> AVCaptureStillImageOutput::outputSettings() const {
  foundation::MutexLock lock(settingsMutex_);
  return settings_;
}

void AVCaptureStillImageOutput::setOutputSettings(std::map<std::string, std::string> settings) {
  foundation::MutexLock lock(settingsMutex_);
  settings_ = std::move(settings);
}

void AVCaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const std::shared_ptr<AVCaptureConnection>& connection, Handler handler) {
  // Taken now, so the request is judged by the session and connection at the time of the call; the
  // captured pointers keep both alive until the queue gets to it.
  auto session = this->session();
  auto own = connectionWithMediaType(AVMediaTypeVideo);
  frameworkQueue()->async([session, own, connection, handler = std::move(handler)] {
    if (!handler) return;
    // The null test is needed besides the comparison: with no connection on either side the two
    // would be equal, and connection->input() below would dereference null.
    if (!connection || connection != own || !session) {
      handler(nullptr,
              foundation::Error{
                  "Error Domain=AVFoundationErrorDomain Code=-11803 \"No active and enabled video connection\""});
      return;
    }
    // Asked when the request's turn comes, so a session stopped in the meantime gives an error.
    if (!session->isRunning()) {
      handler(nullptr,
              foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11806 \"The session is not running\""});
      return;
    }
    const auto& device = connection->input()->device();
    if (device->failsCapture()) {
      handler(nullptr,
              foundation::Error{
                  "Error Domain=AVFoundationErrorDomain Code=-11800 \"The operation could not be completed\""});
      return;
    }
    // Encoding may happen here, on the serial queue, so permission requests and other stills
    // queued behind it wait.
    auto photo = device->stillPhoto();
    if (!photo) {
      handler(nullptr, foundation::Error{photo.error().message});
      return;
    }
    handler(std::make_shared<CMSampleBuffer>(photo->jpeg, photo->decoded), std::nullopt);
  });
}

// A buffer with no bytes gives null, like a missing buffer. A buffer made from bytes alone passes
// on a null decoded image.
std::shared_ptr<foundation::Data> AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(
    const std::shared_ptr<CMSampleBuffer>& buffer) {
  if (!buffer || buffer->jpeg().empty()) return nullptr;
  return std::make_shared<ui::DecodedImageData>(buffer->sharedJPEG(), buffer->decodedImage());
}

}  // namespace capture
