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
#include "foundation/Result.h"

namespace capture {

class AVCaptureSession;

class AVCaptureConnection : public foundation::Object {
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
  mutable std::mutex mutex_;
  AVCaptureVideoOrientation orientation_ = AVCaptureVideoOrientationPortrait;           // GUARDED_BY(mutex_)
  AVCaptureVideoStabilizationMode stabilization_ = AVCaptureVideoStabilizationModeOff;  // GUARDED_BY(mutex_)
};

class AVCaptureOutput : public foundation::Object {
 public:
  // The video connection, or none while the output has no session or the session no camera.
  std::shared_ptr<AVCaptureConnection> connectionWithMediaType(const std::string& mediaType) const;
  std::vector<std::shared_ptr<AVCaptureConnection>> connections() const;
  std::shared_ptr<AVCaptureSession> session() const;
  std::string className() const override { return "AVCaptureOutput"; }

 private:
  friend class AVCaptureSession;
  mutable std::mutex mutex_;
  std::weak_ptr<AVCaptureSession> session_;          // GUARDED_BY(mutex_)
  std::shared_ptr<AVCaptureConnection> connection_;  // GUARDED_BY(mutex_)
};

// Added to sessions; never records here (no movie is ever started).
class AVCaptureMovieFileOutput : public AVCaptureOutput {
 public:
  std::string className() const override { return "AVCaptureMovieFileOutput"; }
};

// One still: its JPEG bytes and what took it.
class CMSampleBuffer : public foundation::Object {
 public:
  explicit CMSampleBuffer(std::vector<std::uint8_t> jpeg) : jpeg_(std::move(jpeg)) {}
  const std::vector<std::uint8_t>& jpeg() const { return jpeg_; }
  std::string className() const override { return "CMSampleBuffer"; }

 private:
  std::vector<std::uint8_t> jpeg_;
};

class AVCaptureStillImageOutput : public AVCaptureOutput {
 public:
  using Handler = std::function<void(std::shared_ptr<CMSampleBuffer> buffer, std::optional<foundation::Error> error)>;

  std::map<std::string, std::string> outputSettings() const;
  void setOutputSettings(std::map<std::string, std::string> settings);

  // Takes one still from `connection` (which must be this output's video connection) and
  // calls `handler` on a framework queue with the buffer, or with none and an error when
  // there is no connection, the session does not run, or the camera fails.
  void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<AVCaptureConnection>& connection,
                                                     Handler handler);
  // The JPEG bytes of a still; none for no buffer.
  static std::shared_ptr<foundation::Data> jpegStillImageNSDataRepresentation(
      const std::shared_ptr<CMSampleBuffer>& buffer);

  std::string className() const override { return "AVCaptureStillImageOutput"; }

 private:
  mutable std::mutex settingsMutex_;
  std::map<std::string, std::string> settings_;  // GUARDED_BY(settingsMutex_)
};

}  // namespace capture
