#pragma once
// AVCaptureSession: a camera input and outputs. Outputs get their video connection as soon
// as both they and a camera input are in the session (also between beginConfiguration and
// commitConfiguration, which only group changes). One camera input at a time; one output of
// each kind. Thread-safe: configured on any queue, drawn from the main thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureInput.h"
#include "capture/CaptureOutput.h"
#include "foundation/Export.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Image.h"

namespace capture {

class VELORA_EXPORT AVCaptureSession : public foundation::Object {
 public:
  static std::shared_ptr<AVCaptureSession> make() { return std::make_shared<AVCaptureSession>(); }

  std::string sessionPreset() const;
  bool canSetSessionPreset(const std::string& preset) const;
  void setSessionPreset(const std::string& preset);  // unknown presets are ignored

  std::vector<std::shared_ptr<AVCaptureInput>> inputs() const;
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs() const;
  bool canAddInput(const std::shared_ptr<AVCaptureInput>& input) const;
  void addInput(const std::shared_ptr<AVCaptureInput>& input);  // refused inputs: nothing added
  void removeInput(const std::shared_ptr<AVCaptureInput>& input);
  bool canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const;
  void addOutput(const std::shared_ptr<AVCaptureOutput>& output);
  void removeOutput(const std::shared_ptr<AVCaptureOutput>& output);

  void beginConfiguration();
  void commitConfiguration();

  // Starts the picture; returns once the session runs (a live camera's first frame came, or
  // kFirstPictureSeconds passed). Never stopped unless asked, or when its camera goes away
  // (unplugged): from then on it does not run.
  void startRunning();
  void stopRunning();
  bool isRunning() const;
  static constexpr double kFirstPictureSeconds = 3;

  // The camera of the session's input, or none.
  std::shared_ptr<AVCaptureDevice> videoDevice() const;
  // What a preview shows now: the camera's frame while running, else none.
  imaging::Image previewFrame() const;

  std::string className() const override { return "AVCaptureSession"; }

 private:
  void rewire() REQUIRES(mutex_);
  mutable foundation::Mutex mutex_;
  std::string preset_ GUARDED_BY(mutex_) = AVCaptureSessionPresetHigh;
  std::vector<std::shared_ptr<AVCaptureInput>> inputs_ GUARDED_BY(mutex_);
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs_ GUARDED_BY(mutex_);
  int configuring_ GUARDED_BY(mutex_) = 0;
  bool running_ GUARDED_BY(mutex_) = false;
};

}  // namespace capture
