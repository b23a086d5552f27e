#include "capture/CaptureInput.h"

namespace capture {

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device, std::optional<foundation::Error>* error) {
  if (error) error->reset();
  if (!device) {
    if (error)
      *error = foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11814 \"Cannot Record\" (no device)"};
    return nullptr;
  }
  if (!device->canOpen()) {
    if (error)
      *error = foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11852 \"Cannot use " +
                                 device->localizedName() + "\""};
    return nullptr;
  }
  return std::make_shared<AVCaptureDeviceInput>(device);
}

}  // namespace capture
