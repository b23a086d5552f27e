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
  // As on the platform, opening a camera before anyone asked for access asks now; the camera
  // delivers its picture once access is granted.
  if (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) == AVAuthorizationStatusNotDetermined)
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, nullptr);
  if (auto opened = device->open(); !opened) {
    if (error) *error = opened.error();
    return nullptr;
  }
  return std::make_shared<AVCaptureDeviceInput>(device);
}

}  // namespace capture
