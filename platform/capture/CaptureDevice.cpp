/*
 * Keeps the list of cameras, the answers about camera permission, and the path from a camera's
 * feed to previews, stills and JPEG photos. A device is made from a spec, which decides its feed;
 * the feed starts in open() or, when access comes later, at the first request for a picture
 * through ensureStreaming(). Neither starts it before access is granted. Permission requests and
 * bias handlers run on one serial queue, while frames are made on the calling thread. A feed that
 * fails to start at a picture request leaves its reason in a process-wide list.
 */
#include "capture/CaptureDevice.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <span>

#include "capture/CameraPermission.h"
#include "capture/CameraRegistry.h"
#include "capture/FrameSource.h"
#include "capture/GstCameraFeed.h"
#include "capture/SystemCameras.h"
#include "foundation/AtomicFile.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Codecs.h"

namespace capture {
namespace {
// The stored answers are a few lines; anything larger is not a store this code wrote.
constexpr std::size_t kLargestStoreFile = 64 << 10;
std::atomic<int> gNextID{1};

// Reasons are only ever appended. The count repeats the list's size as an atomic, so it can be
// read at each frame without taking the mutex.
struct Problems {
  foundation::Mutex mutex;
  std::vector<std::string> reasons GUARDED_BY(mutex);
  std::atomic<std::size_t> count{0};
};
Problems& problems() {
  static Problems instance;
  return instance;
}
// The count is stored while the lock is still held, so two threads reporting at once cannot leave
// an older size behind.
void reportCameraProblem(std::string reason) {
  foundation::Log::diagnostic("capture: " + reason);
  auto& p = problems();
  foundation::MutexLock lock(p.mutex);
  p.reasons.push_back(std::move(reason));
  p.count = p.reasons.size();
}

// An empty `file` means answers live in memory alone; `answers` holds those given or read so far,
// keyed by media type, true for granted.
struct PermissionState {
  foundation::Mutex mutex;
  std::function<bool(const std::string&)> prompt GUARDED_BY(mutex);
  std::optional<std::filesystem::path> file GUARDED_BY(mutex);
  std::map<std::string, bool> answers GUARDED_BY(mutex);
};
PermissionState& permission() {
  static PermissionState state;
  return state;
}

// The stored answer for `mediaType`. An answer read from the file is kept in memory too:
// frames ask for every picture they deliver.
std::optional<bool> storedAnswer(PermissionState& s, const std::string& mediaType) REQUIRES(s.mutex) {
  // Memory wins over the file. Having no answer is not remembered, so the file is read again at
  // each call until it holds one.
  if (auto it = s.answers.find(mediaType); it != s.answers.end()) return it->second;
  if (!s.file) return std::nullopt;
  auto text = foundation::readWholeFile(*s.file, kLargestStoreFile);
  if (!text) return std::nullopt;
  auto granted = storedAnswerIn(*text, mediaType);
  if (granted) s.answers[mediaType] = *granted;
  return granted;
}

// Memory is updated first, so the answer holds for this process even when the file cannot be
// written. The file is read again before writing to carry over the answers for other media types.
void storeAnswer(PermissionState& s, const std::string& mediaType, bool granted) REQUIRES(s.mutex) {
  s.answers[mediaType] = granted;
  if (!s.file) return;
  auto old = foundation::readWholeFile(*s.file, kLargestStoreFile);
  std::string text = storeTextWithAnswer(old ? std::string_view(*old) : std::string_view(), mediaType, granted);
  auto written = foundation::writeFileAtomically(*s.file, text, 0600);
  if (!written) foundation::Log::diagnostic("capture: camera permission not kept: " + written.error().message);
}
}  // namespace

// Parsing without exceptions turns malformed text into a value that is not an object, so it counts
// as no answer. A string other than "authorized" reads as a refusal; a value that is not a string
// reads as no answer, which leads to a new prompt.
std::optional<bool> storedAnswerIn(std::string_view text, const std::string& mediaType) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto answer = json.find(mediaType);
  if (answer == json.end() || !answer->is_string()) return std::nullopt;
  return answer->get_ref<const std::string&>() == "authorized";
}

// Rebuilds the store instead of editing it: string entries are reduced to the two known words and
// the rest is dropped. Storing a grant for "audio" over {"video":"maybe","n":3} gives "audio"
// authorized and "video" denied, without "n". Unreadable old text counts as an empty store.
std::string storeTextWithAnswer(std::string_view text, const std::string& mediaType, bool granted) {
  nlohmann::json store = nlohmann::json::object();
  auto old = nlohmann::json::parse(text, nullptr, false);
  if (old.is_object())
    for (auto& [type, answer] : old.items())
      if (answer.is_string())
        store[type] = answer.get_ref<const std::string&>() == "authorized" ? "authorized" : "denied";
  // Set after the old entries are copied, so the new answer replaces an earlier one for the same
  // type.
  store[mediaType] = granted ? "authorized" : "denied";
  return foundation::jsonText(store, 2) + "\n";
}

CameraRegistry& CameraRegistry::shared() {
  static CameraRegistry registry;
  return registry;
}

// Setting configured_ even for an empty list keeps devices() from adding the default cameras, so a
// program can have none. Devices handed out earlier live on with their holders but are no longer
// listed.
void CameraRegistry::configure(std::vector<VirtualCameraSpec> cameras) {
  foundation::MutexLock lock(mutex_);
  configured_ = true;
  system_ = false;
  devices_.clear();
  for (auto& spec : cameras) devices_.push_back(std::make_shared<AVCaptureDevice>(std::move(spec)));
}

// Nothing is searched for here; the cleared list is filled by the next devices() call.
void CameraRegistry::useSystemCameras() {
  foundation::MutexLock lock(mutex_);
  configured_ = true;
  system_ = true;
  devices_.clear();
}

// The lock is held for the whole listing, so two callers cannot each make their own object for the
// same camera.
std::vector<std::shared_ptr<AVCaptureDevice>> CameraRegistry::devices() {
  foundation::MutexLock lock(mutex_);
  if (system_) {
    // The same camera stays the same object (its stream keeps running) while it is listed.
    std::vector<std::shared_ptr<AVCaptureDevice>> listed;
    for (auto& spec : systemCameras()) {
      // Cameras are matched by their source description, since a fresh spec carries no other link
      // to the device made from it earlier.
      auto same = std::find_if(devices_.begin(), devices_.end(),
                               [&](const auto& d) { return d->sourceDescription() == spec.pipeline; });
      // A device whose feed has gone away is not reused even if its camera is listed again, as
      // after replugging; a new object with a new feed takes its place.
      listed.push_back(same != devices_.end() && (*same)->isConnected() ? *same
                                                                        : std::make_shared<AVCaptureDevice>(spec));
    }
    devices_ = listed;
  }
  // The defaults are made once, on the first listing with nothing configured; later calls give the
  // same objects.
  if (!configured_) {
    configured_ = true;
    for (auto& spec : defaultVirtualCameras()) devices_.push_back(std::make_shared<AVCaptureDevice>(std::move(spec)));
  }
  std::vector<std::shared_ptr<AVCaptureDevice>> connected;
  for (const auto& d : devices_)
    if (d->isConnected()) connected.push_back(d);
  return connected;
}

std::shared_ptr<dispatch::Queue> frameworkQueue() {
  static std::shared_ptr<dispatch::Queue> queue = dispatch::Queue::serial("capture framework");
  return queue;
}

void setPermissionPrompt(std::function<bool(const std::string&)> prompt) {
  foundation::MutexLock lock(permission().mutex);
  permission().prompt = std::move(prompt);
}

// Answers in memory belong to the previous file and are dropped, so the next question reads the
// new one.
void setPermissionStoreFile(std::optional<std::filesystem::path> file) {
  foundation::MutexLock lock(permission().mutex);
  permission().file = std::move(file);
  permission().answers.clear();
}

// Forgets only what is in memory. With a store file set, its answers come back at the next
// question.
void resetPermissionAnswers() {
  foundation::MutexLock lock(permission().mutex);
  permission().answers.clear();
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
  if (mediaType != AVMediaTypeVideo) return {};
  return CameraRegistry::shared().devices();
}

// Prefers the first back camera, then the first listed camera of whatever position; null when
// there is none.
std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  auto devices = devicesWithMediaType(mediaType);
  for (auto& d : devices)
    if (d->position() == AVCaptureDevicePositionBack) return d;
  return devices.empty() ? nullptr : devices.front();
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
  foundation::MutexLock lock(permission().mutex);
  auto answer = storedAnswer(permission(), mediaType);
  if (!answer) return AVAuthorizationStatusNotDetermined;
  return *answer ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
}

void AVCaptureDevice::requestAccessForMediaType(const std::string& mediaType, std::function<void(bool)> handler) {
  // Requests run one at a time on the framework's serial queue, so one prompt is shown at a
  // time. The prompt runs without the lock: it may wait for a person while other threads
  // (drawing the preview) read the status.
  frameworkQueue()->async([mediaType, handler = std::move(handler)] {
    auto& s = permission();
    std::function<bool(const std::string&)> prompt;
    std::optional<bool> answer;
    {
      foundation::MutexLock lock(s.mutex);
      // Read when the request's turn comes, not when it was made, so a second request queued
      // behind the first finds its answer and shows no prompt.
      answer = storedAnswer(s, mediaType);
      prompt = s.prompt;
    }
    if (!answer) {
      // Without a prompt installed, access is granted, and that answer is stored like one from a
      // person.
      answer = prompt ? prompt(mediaType) : true;
      foundation::MutexLock lock(s.mutex);
      storeAnswer(s, mediaType, *answer);
    }
    if (handler) handler(*answer);
  });
}

// A pipeline takes precedence over an image file. IDs count up over the process, so the first
// device is "velora.virtual-camera.1", and a camera given a new object gets a new ID too.
AVCaptureDevice::AVCaptureDevice(VirtualCameraSpec spec) : spec_(std::move(spec)) {
  if (!spec_.pipeline.empty())
    source_ = std::make_shared<GstCameraFeed>(spec_.pipeline);
  else
    source_ = std::make_shared<FrameSource>(spec_.imageFile);
  uniqueID_ = "velora.virtual-camera." + std::to_string(gNextID++);
  name_ = !spec_.name.empty()                              ? spec_.name
          : spec_.position == AVCaptureDevicePositionBack  ? "Back Camera"
          : spec_.position == AVCaptureDevicePositionFront ? "Front Camera"
                                                           : "Camera";
}

AVCaptureDevice::~AVCaptureDevice() = default;

bool AVCaptureDevice::isConnected() const { return source_->isConnected(); }

foundation::Status AVCaptureDevice::open() {
  if (!spec_.canOpen)
    return foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11852 \"Cannot use " + name_ + "\""};
  if (!source_->isConnected())
    return foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11814 \"Cannot use " + name_ +
                             "\" (the camera went away)"};
  // Lack of access is not an error: the input can be made now, and ensureStreaming() starts the
  // feed once access is granted. It is asked before mutex_ is taken, so the permission lock is not
  // nested inside the device's.
  if (!cameraAccessGranted()) return foundation::okStatus();
  foundation::MutexLock lock(mutex_);
  if (streaming_) return foundation::okStatus();
  if (auto started = source_->start(); !started)
    return foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11852 \"Cannot use " + name_ + "\" (" +
                             started.error().message + ")"};
  streaming_ = true;
  return foundation::okStatus();
}

// Starting under the lock lets one thread start the feed while others wait for the outcome.
// failed_ stops further attempts from here, so a display asking at each frame reports the reason
// once. open() does not look at failed_, and its success sets streaming_, which is tested first.
bool AVCaptureDevice::ensureStreaming() const {
  if (!cameraAccessGranted()) return false;
  foundation::MutexLock lock(mutex_);
  if (streaming_) return true;
  if (!spec_.canOpen || failed_) return false;
  auto started = source_->start();
  if (!started) {
    failed_ = true;
    reportCameraProblem(name_ + ": " + started.error().message);
    return false;
  }
  streaming_ = true;
  return true;
}

bool AVCaptureDevice::waitForPicture(double seconds) const {
  return ensureStreaming() && source_->waitForPicture(seconds);
}

std::uint64_t AVCaptureDevice::frameCount() const { return source_->frameCount(); }

// Zero when the camera itself applies the bias, so that it does not count twice. With a bias of
// 1.5, frames get 0 if the device took it and 1.5 if not.
float AVCaptureDevice::frameBias() const {
  foundation::MutexLock lock(mutex_);
  return biasOnDevice_ ? 0.0f : bias_;
}

// The lock is a flag, not a count or a thread's property: one unlock ends it however often it was
// taken.
foundation::Status AVCaptureDevice::lockForConfiguration() {
  if (!spec_.canConfigure)
    return foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11817 \"Cannot lock " + name_ +
                             " for configuration\""};
  foundation::MutexLock lock(mutex_);
  locked_ = true;
  return foundation::okStatus();
}

void AVCaptureDevice::unlockForConfiguration() {
  foundation::MutexLock lock(mutex_);
  locked_ = false;
}

bool AVCaptureDevice::isLockedForConfiguration() const {
  foundation::MutexLock lock(mutex_);
  return locked_;
}

float AVCaptureDevice::exposureTargetBias() const {
  foundation::MutexLock lock(mutex_);
  return bias_;
}

// Without the lock the handler is not called either. The bias and whether the device took it
// change under one lock, so frameBias() never sees a new value with an old flag.
void AVCaptureDevice::setExposureTargetBias(float bias, std::function<void(double)> handler) {
  {
    foundation::MutexLock lock(mutex_);
    if (!locked_) {
      foundation::Log::diagnostic("capture: exposure bias of " + name_ + " set without lockForConfiguration; ignored");
      return;
    }
    bias_ = bias;
    biasOnDevice_ = source_->setDeviceExposureBias(bias);
  }
  if (handler) frameworkQueue()->async([handler] { handler(0.0); });
}

bool cameraAccessGranted() {
  return AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) == AVAuthorizationStatusAuthorized;
}

imaging::Image AVCaptureDevice::previewFrame() const {
  if (!ensureStreaming()) return nullptr;
  return source_->frame(false, frameBias());
}

imaging::Image AVCaptureDevice::stillFrame() const {
  if (!ensureStreaming()) return nullptr;
  return source_->frame(true, frameBias());
}

// photoMutex_ stays held while encoding, so callers wanting the same picture at once wait and
// share one photo. Access is checked first to give a refusal its own error rather than "no picture
// to take".
foundation::Result<AVCaptureDevice::StillPhoto> AVCaptureDevice::stillPhoto() const {
  if (!cameraAccessGranted())
    return foundation::Error{"Error Domain=AVFoundationErrorDomain Code=-11852 \"Cannot use " + name_ +
                             "\" (camera access not granted)"};
  imaging::Image frame = stillFrame();
  if (!frame || frame->isEmpty()) return foundation::Error{name_ + ": no picture to take"};
  foundation::MutexLock lock(photoMutex_);
  // Compares the identity of the image, not its pixels. An expired weak pointer gives null, which
  // cannot match because an empty frame was turned away above.
  if (photoFrame_.lock() == frame) return photo_;
  photo_ = StillPhoto{};  // what the last photo alone held goes before the next is made
  if (auto own = source_->jpegOf(frame)) {
    // The camera's own JPEG of this very picture (an MJPEG webcam): used as it is.
    photoFrame_ = frame;
    photo_ = StillPhoto{std::move(own), std::move(frame)};
    return photo_;
  }
  auto jpeg = imaging::encodeJPEG(*frame, 0.92);
  if (!jpeg) return jpeg.error();
  // The weak pointer remembers which picture this was without keeping it in memory; the strong one
  // is released before decoding, so that the full-size frame and its decoded copy need not both be
  // held here.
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

std::vector<std::string> cameraProblems() {
  auto& p = problems();
  foundation::MutexLock lock(p.mutex);
  return p.reasons;
}

std::size_t cameraProblemCount() { return problems().count.load(); }

}  // namespace capture
