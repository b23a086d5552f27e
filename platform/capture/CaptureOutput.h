#pragma once
// Session outputs and their connections. An output has a video connection while it belongs
// to a session that has a camera input; the connection goes when either does. Thread-safe.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureInput.h"
#include "capture/MediaTypes.h"
#include "foundation/Data.h"
#include "foundation/Export.h"
#include "foundation/Result.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Image.h"

namespace capture {

class AVCaptureSession;

class VELORA_EXPORT AVCaptureConnection : public foundation::Object {
 public:
  explicit AVCaptureConnection(std::shared_ptr<AVCaptureDeviceInput> input) : input_(std::move(input)) {}
  const std::shared_ptr<AVCaptureDeviceInput>& input() const { return input_; }
  bool isActive() const { return true; }
  bool isVideoOrientationSupported() const { return true; }
  AVCaptureVideoOrientation videoOrientation() const;
  void setVideoOrientation(AVCaptureVideoOrientation orientation);
  bool isVideoStabilizationSupported() const { return true; }
  AVCaptureVideoStabilizationMode preferredVideoStabilizationMode() const;
  void setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationMode mode);
  // What the camera does with the preferred mode: automatic picks standard.
  AVCaptureVideoStabilizationMode activeVideoStabilizationMode() const;
  std::string className() const override { return "AVCaptureConnection"; }

 private:
  std::shared_ptr<AVCaptureDeviceInput> input_;
  mutable foundation::Mutex mutex_;
  AVCaptureVideoOrientation orientation_ GUARDED_BY(mutex_) = AVCaptureVideoOrientationPortrait;
  AVCaptureVideoStabilizationMode stabilization_ GUARDED_BY(mutex_) = AVCaptureVideoStabilizationModeOff;
};

class VELORA_EXPORT AVCaptureOutput : public foundation::Object {
 public:
  // The video connection, or none while the output has no session or the session no camera.
  std::shared_ptr<AVCaptureConnection> connectionWithMediaType(const std::string& mediaType) const;
  std::vector<std::shared_ptr<AVCaptureConnection>> connections() const;
  std::shared_ptr<AVCaptureSession> session() const;
  std::string className() const override { return "AVCaptureOutput"; }

 private:
  friend class AVCaptureSession;
  mutable foundation::Mutex mutex_;
  std::weak_ptr<AVCaptureSession> session_ GUARDED_BY(mutex_);
  std::shared_ptr<AVCaptureConnection> connection_ GUARDED_BY(mutex_);
};

// Added to sessions; never records here (no movie is ever started).
class VELORA_EXPORT AVCaptureMovieFileOutput : public AVCaptureOutput {
 public:
  std::string className() const override { return "AVCaptureMovieFileOutput"; }
};

// One still: its JPEG bytes and, when the camera has it, the image those bytes decode to.
class VELORA_EXPORT CMSampleBuffer : public foundation::Object {
 public:
  // REQUIRES: `jpeg` is not null; `decoded` is the decoding of `jpeg`, or none.
  CMSampleBuffer(std::shared_ptr<const std::vector<std::uint8_t>> jpeg, imaging::Image decoded)
      : jpeg_(std::move(jpeg)), decoded_(std::move(decoded)) {}
  explicit CMSampleBuffer(std::vector<std::uint8_t> jpeg)
      : CMSampleBuffer(std::make_shared<const std::vector<std::uint8_t>>(std::move(jpeg)), nullptr) {}
  const std::vector<std::uint8_t>& jpeg() const { return *jpeg_; }
  const std::shared_ptr<const std::vector<std::uint8_t>>& sharedJPEG() const { return jpeg_; }
  const imaging::Image& decodedImage() const { return decoded_; }
  std::string className() const override { return "CMSampleBuffer"; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> jpeg_;
  imaging::Image decoded_;
};

class VELORA_EXPORT AVCaptureStillImageOutput : public AVCaptureOutput {
 public:
  using Handler = std::function<void(std::shared_ptr<CMSampleBuffer> buffer, std::optional<foundation::Error> error)>;

  std::map<std::string, std::string> outputSettings() const;
  void setOutputSettings(std::map<std::string, std::string> settings);

  // Takes one still from `connection` (which must be this output's video connection) and
  // calls `handler` on a framework queue with the buffer, or with none and an error when
  // there is no connection, the session does not run, or the camera fails.
  void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<AVCaptureConnection>& connection,
                                                     Handler handler);
  // The JPEG bytes of a still, shared with the buffer and carrying the image they decode to
  // when the buffer has it (see ui/ImageWithData.h); none for no buffer.
  static std::shared_ptr<foundation::Data> jpegStillImageNSDataRepresentation(
      const std::shared_ptr<CMSampleBuffer>& buffer);

  std::string className() const override { return "AVCaptureStillImageOutput"; }

 private:
  mutable foundation::Mutex settingsMutex_;
  std::map<std::string, std::string> settings_ GUARDED_BY(settingsMutex_);
};

}  // namespace capture
