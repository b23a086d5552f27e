/*
 * Holds a session's inputs and outputs and keeps each output's connection in step with the camera
 * input. Adding or removing an input, adding an output and committing a configuration all end in
 * rewire(), which connects the outputs to the current camera or clears their connections. mutex_
 * guards the session's state; where an output's own mutex is held with it, mutex_ is taken first.
 * Calls on the device itself run with mutex_ released.
 */
#include "capture/CaptureSession.h"

#include <algorithm>

#include "foundation/ThreadAnnotations.h"

namespace capture {
namespace {
// Picks the first device input in list order; null means the session has no camera.
std::shared_ptr<AVCaptureDeviceInput> cameraInput(const std::vector<std::shared_ptr<AVCaptureInput>>& inputs) {
  for (const auto& i : inputs)
    if (auto d = std::dynamic_pointer_cast<AVCaptureDeviceInput>(i)) return d;
  return nullptr;
}
}  // namespace

std::string AVCaptureSession::sessionPreset() const {
  foundation::MutexLock lock(mutex_);
  return preset_;
}

bool AVCaptureSession::canSetSessionPreset(const std::string& preset) const {
  return preset == AVCaptureSessionPresetPhoto || preset == AVCaptureSessionPresetHigh;
}

void AVCaptureSession::setSessionPreset(const std::string& preset) {
  if (!canSetSessionPreset(preset)) return;
  foundation::MutexLock lock(mutex_);
  preset_ = preset;
}

std::vector<std::shared_ptr<AVCaptureInput>> AVCaptureSession::inputs() const {
  foundation::MutexLock lock(mutex_);
  return inputs_;
}

std::vector<std::shared_ptr<AVCaptureOutput>> AVCaptureSession::outputs() const {
  foundation::MutexLock lock(mutex_);
  return outputs_;
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureInput>& input) const {
  if (!input) return false;
  foundation::MutexLock lock(mutex_);
  if (std::find(inputs_.begin(), inputs_.end(), input) != inputs_.end()) return false;
  // Other kinds of input may join a camera, but a second device input is refused until the first
  // is removed.
  return !(std::dynamic_pointer_cast<AVCaptureDeviceInput>(input) && cameraInput(inputs_));
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureInput>& input) {
  if (!canAddInput(input)) return;
  foundation::MutexLock lock(mutex_);
  inputs_.push_back(input);
  rewire();
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureInput>& input) {
  foundation::MutexLock lock(mutex_);
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
  rewire();
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const {
  if (!output || output->session()) return false;
  foundation::MutexLock lock(mutex_);
  const AVCaptureOutput& candidate = *output;
  for (const auto& o : outputs_) {
    // The references make typeid compare the objects' dynamic types, so a second output of the
    // same class is refused while a subclass counts as another kind.
    const AVCaptureOutput& existing = *o;
    if (o == output || typeid(existing) == typeid(candidate)) return false;
  }
  return true;
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureOutput>& output) {
  if (!canAddOutput(output)) return;
  {
    // The output's mutex is released before mutex_ is taken: rewire() locks them in the opposite
    // order and locks this output again, so holding it further could deadlock.
    foundation::MutexLock lock(output->mutex_);
    output->session_ = std::static_pointer_cast<AVCaptureSession>(shared_from_this());
  }
  foundation::MutexLock lock(mutex_);
  outputs_.push_back(output);
  rewire();
}

void AVCaptureSession::removeOutput(const std::shared_ptr<AVCaptureOutput>& output) {
  if (!output) return;
  foundation::MutexLock lock(mutex_);
  auto it = std::find(outputs_.begin(), outputs_.end(), output);
  if (it == outputs_.end()) return;
  outputs_.erase(it);
  // Both links are cleared because canAddOutput() refuses an output that still reports a session.
  foundation::MutexLock outputLock(output->mutex_);
  output->session_.reset();
  output->connection_.reset();
}

void AVCaptureSession::beginConfiguration() {
  foundation::MutexLock lock(mutex_);
  ++configuring_;
}

void AVCaptureSession::commitConfiguration() {
  foundation::MutexLock lock(mutex_);
  // An unmatched commit leaves the count at zero instead of making it negative.
  if (configuring_ > 0) --configuring_;
  rewire();
}

void AVCaptureSession::rewire() {
  auto input = cameraInput(inputs_);
  for (auto& output : outputs_) {
    foundation::MutexLock lock(output->mutex_);
    // A connection already made to the same input is kept, so adding a second output does not
    // replace the first one's connection object.
    if (!input)
      output->connection_.reset();
    else if (!output->connection_ || output->connection_->input() != input)
      output->connection_ = std::make_shared<AVCaptureConnection>(input);
  }
}

void AVCaptureSession::startRunning() {
  {
    // Released before the wait below, which may last kFirstPictureSeconds, so other threads can
    // use the session meanwhile.
    foundation::MutexLock lock(mutex_);
    running_ = true;
  }
  // Running means the picture is there: a live camera's first frame is waited for (a camera
  // that sends none within the time runs black).
  if (auto device = videoDevice()) device->waitForPicture(kFirstPictureSeconds);
}

void AVCaptureSession::stopRunning() {
  foundation::MutexLock lock(mutex_);
  running_ = false;
}

bool AVCaptureSession::isRunning() const {
  std::shared_ptr<AVCaptureDevice> device;
  {
    foundation::MutexLock lock(mutex_);
    if (!running_) return false;
    auto input = cameraInput(inputs_);
    // Without a camera this is null, and a started session then still counts as running.
    device = input ? input->device() : nullptr;
  }
  // A session whose camera went away has stopped.
  return !device || device->isConnected();
}

std::shared_ptr<AVCaptureDevice> AVCaptureSession::videoDevice() const {
  foundation::MutexLock lock(mutex_);
  auto input = cameraInput(inputs_);
  return input ? input->device() : nullptr;
}

imaging::Image AVCaptureSession::previewFrame() const {
  if (!isRunning()) return nullptr;
  auto device = videoDevice();
  return device ? device->previewFrame() : nullptr;
}

}  // namespace capture
