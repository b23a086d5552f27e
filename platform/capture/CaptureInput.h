#pragma once
// AVCaptureDeviceInput: a camera opened for a session. Immutable; thread-safe.
#include <memory>
#include <optional>

#include "capture/CaptureDevice.h"
#include "foundation/Export.h"
#include "foundation/Result.h"

namespace capture {

class VELORA_EXPORT AVCaptureInput : public foundation::Object {
 public:
  std::string className() const override { return "AVCaptureInput"; }
};

class VELORA_EXPORT AVCaptureDeviceInput : public AVCaptureInput {
 public:
  // The input for `device`; none and an error when there is no device or it cannot be opened.
  static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<AVCaptureDevice>& device,
                                                                     std::optional<foundation::Error>* error);
  explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}
  const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }
  std::string className() const override { return "AVCaptureDeviceInput"; }

 private:
  std::shared_ptr<AVCaptureDevice> device_;
};

}  // namespace capture
