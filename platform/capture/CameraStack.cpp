// Loading the camera stack's module: found beside the platform libraries, opened once, on first
// need, after the program's capture::start().
#include "capture/CameraStack.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "capture/Start.h"
#include "foundation/LibraryPart.h"

namespace capture::detail {

namespace {

std::atomic<std::uint64_t> gPictures{0};

foundation::Result<const CameraStack*> load() {
  auto entry = foundation::loadLibraryPart(kCameraStackModule, kCameraStackEntry);
  if (!entry) return foundation::Error{"the camera stack cannot be loaded (" + entry.error().message + ")"};
  std::string error;
  const CameraStack* stack = reinterpret_cast<CameraStackEntry>(*entry)(&error);
  if (!stack) return foundation::Error{error};
  return stack;
}

}  // namespace

foundation::Result<const CameraStack*> cameraStack() {
  VELORA_TRY(checkStarted());
  static std::once_flag once;
  static std::optional<foundation::Result<const CameraStack*>> loaded;
  std::call_once(once, [] { loaded = load(); });
  return *loaded;
}

void countPictureDelivered() { ++gPictures; }

}  // namespace capture::detail

namespace capture {

std::uint64_t picturesDelivered() { return detail::gPictures.load(); }

}  // namespace capture
