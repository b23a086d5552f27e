#include "capture/CaptureDevice.h"

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <span>

#include "capture/CameraPermission.h"
#include "capture/CameraRegistry.h"
#include "capture/FrameSource.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"

namespace capture {
namespace {
std::atomic<int> gNextID{1};

struct PermissionState {
  std::mutex mutex;
  std::function<bool(const std::string&)> prompt;  // GUARDED_BY(mutex)
  std::optional<std::filesystem::path> file;       // GUARDED_BY(mutex)
  std::map<std::string, bool> answers;             // GUARDED_BY(mutex)
};
PermissionState& permission() {
  static PermissionState state;
  return state;
}

// The stored answer for `mediaType`; REQUIRES: permission().mutex held.
std::optional<bool> storedAnswer(PermissionState& s, const std::string& mediaType) {
  if (s.file) {
    auto text = foundation::readWholeFile(*s.file);
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_object() && json.contains(mediaType) && json[mediaType].is_string())
      return json[mediaType].get<std::string>() == "authorized";
    return std::nullopt;
  }
  if (auto it = s.answers.find(mediaType); it != s.answers.end()) return it->second;
  return std::nullopt;
}

void storeAnswer(PermissionState& s, const std::string& mediaType, bool granted) {
  if (!s.file) {
    s.answers[mediaType] = granted;
    return;
  }
  nlohmann::json json = nlohmann::json::object();
  if (auto text = foundation::readWholeFile(*s.file)) {
    auto old = nlohmann::json::parse(*text, nullptr, false);
    if (old.is_object()) json = old;
  }
  json[mediaType] = granted ? "authorized" : "denied";
  auto written = foundation::writeFileAtomically(*s.file, json.dump(2) + "\n", 0600);
  if (!written) foundation::Log::diagnostic("capture: camera permission not kept: " + written.error().message);
}
}  // namespace

CameraRegistry& CameraRegistry::shared() {
  static CameraRegistry registry;
  return registry;
}

void CameraRegistry::configure(std::vector<VirtualCameraSpec> cameras) {
  std::lock_guard lock(mutex_);
  configured_ = true;
  devices_.clear();
  for (auto& spec : cameras) devices_.push_back(std::make_shared<AVCaptureDevice>(std::move(spec)));
}

std::vector<std::shared_ptr<AVCaptureDevice>> CameraRegistry::devices() {
  std::lock_guard lock(mutex_);
  if (!configured_) {
    configured_ = true;
    for (auto& spec : defaultVirtualCameras()) devices_.push_back(std::make_shared<AVCaptureDevice>(std::move(spec)));
  }
  return devices_;
}

std::shared_ptr<dispatch::Queue> frameworkQueue() {
  static std::shared_ptr<dispatch::Queue> queue = dispatch::Queue::serial("capture framework");
  return queue;
}

void setPermissionPrompt(std::function<bool(const std::string&)> prompt) {
  std::lock_guard lock(permission().mutex);
  permission().prompt = std::move(prompt);
}

void setPermissionStoreFile(std::optional<std::filesystem::path> file) {
  std::lock_guard lock(permission().mutex);
  permission().file = std::move(file);
}

void resetPermissionAnswers() {
  std::lock_guard lock(permission().mutex);
  permission().answers.clear();
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
  if (mediaType != AVMediaTypeVideo) return {};
  return CameraRegistry::shared().devices();
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  auto devices = devicesWithMediaType(mediaType);
  for (auto& d : devices)
    if (d->position() == AVCaptureDevicePositionBack) return d;
  return devices.empty() ? nullptr : devices.front();
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
  std::lock_guard lock(permission().mutex);
  auto answer = storedAnswer(permission(), mediaType);
  if (!answer) return AVAuthorizationStatusNotDetermined;
  return *answer ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
}

void AVCaptureDevice::requestAccessForMediaType(const std::string& mediaType, std::function<void(bool)> handler) {
  frameworkQueue()->async([mediaType, handler = std::move(handler)] {
    bool granted;
    {
      std::lock_guard lock(permission().mutex);
      auto& s = permission();
      if (auto answer = storedAnswer(s, mediaType)) {
        granted = *answer;
      } else {
        granted = s.prompt ? s.prompt(mediaType) : true;
        storeAnswer(s, mediaType, granted);
      }
    }
    if (handler) handler(granted);
  });
}

AVCaptureDevice::AVCaptureDevice(VirtualCameraSpec spec)
    : spec_(std::move(spec)), source_(std::make_shared<FrameSource>(spec_.imageFile)) {
  uniqueID_ = "velora.virtual-camera." + std::to_string(gNextID++);
  name_ = !spec_.name.empty()                              ? spec_.name
          : spec_.position == AVCaptureDevicePositionBack  ? "Back Camera"
          : spec_.position == AVCaptureDevicePositionFront ? "Front Camera"
                                                           : "Camera";
}

AVCaptureDevice::~AVCaptureDevice() = default;

foundation::Status AVCaptureDevice::lockForConfiguration() {
  if (!spec_.canConfigure)
    return foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11817 \"Cannot lock " + name_ +
                             " for configuration\""};
  std::lock_guard lock(mutex_);
  locked_ = true;
  return foundation::okStatus();
}

void AVCaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  locked_ = false;
}

bool AVCaptureDevice::isLockedForConfiguration() const {
  std::lock_guard lock(mutex_);
  return locked_;
}

float AVCaptureDevice::exposureTargetBias() const {
  std::lock_guard lock(mutex_);
  return bias_;
}

void AVCaptureDevice::setExposureTargetBias(float bias, std::function<void(double)> handler) {
  {
    std::lock_guard lock(mutex_);
    if (!locked_) {
      foundation::Log::diagnostic("capture: exposure bias of " + name_ + " set without lockForConfiguration; ignored");
      return;
    }
    bias_ = bias;
  }
  if (handler) frameworkQueue()->async([handler] { handler(0.0); });
}

imaging::Image AVCaptureDevice::previewFrame() const { return source_->frame(false, exposureTargetBias()); }
imaging::Image AVCaptureDevice::stillFrame() const { return source_->frame(true, exposureTargetBias()); }

foundation::Result<AVCaptureDevice::StillPhoto> AVCaptureDevice::stillPhoto() const {
  imaging::Image frame = stillFrame();
  if (!frame || frame->isEmpty()) return foundation::Error{name_ + ": no picture to take"};
  std::lock_guard lock(photoMutex_);
  if (photoFrame_.lock() == frame) return photo_;
  photo_ = StillPhoto{};  // what the last photo alone held goes before the next is made
  auto jpeg = imaging::encodeJPEG(*frame, 0.92);
  if (!jpeg) return jpeg.error();
  std::weak_ptr<const imaging::UIImage> made = frame;
  frame.reset();
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*jpeg));
  // What whoever receives the still would get by decoding it, made here once per picture.
  auto decoded = imaging::decodeImageData(std::span<const std::uint8_t>(*bytes));
  if (!decoded) return decoded.error();
  photo_ = StillPhoto{std::move(bytes), std::move(*decoded)};
  photoFrame_ = made;
  return photo_;
}

std::string AVCaptureDevice::description() const { return "<AVCaptureDevice: " + uniqueID_ + " [" + name_ + "]>"; }

}  // namespace capture
