// A GStreamer camera before and after its start: until start() has loaded the camera stack and
// made the module's feed, it answers as a camera that was never started.
#include "capture/GstCameraFeed.h"

#include "capture/CameraStack.h"

namespace capture {

GstCameraFeed::GstCameraFeed(std::string sourceDescription) : description_(std::move(sourceDescription)) {}

GstCameraFeed::~GstCameraFeed() = default;

std::shared_ptr<CameraFeed> GstCameraFeed::live() const {
  foundation::MutexLock lock(mutex_);
  return live_;
}

foundation::Status GstCameraFeed::start() {
  foundation::MutexLock lock(mutex_);
  if (!live_) {
    VELORA_TRY(auto stack, detail::cameraStack());
    live_ = stack->makeFeed(description_);
  }
  return live_->start();
}

bool GstCameraFeed::waitForPicture(double seconds) const {
  auto feed = live();
  return feed && feed->waitForPicture(seconds);
}

imaging::Image GstCameraFeed::frame(bool full, float bias) const {
  auto feed = live();
  return feed ? feed->frame(full, bias) : nullptr;
}

std::shared_ptr<const std::vector<std::uint8_t>> GstCameraFeed::jpegOf(const imaging::Image& frame) const {
  auto feed = live();
  return feed ? feed->jpegOf(frame) : nullptr;
}

bool GstCameraFeed::isConnected() const {
  auto feed = live();
  return !feed || feed->isConnected();
}

bool GstCameraFeed::setDeviceExposureBias(float bias) {
  auto feed = live();
  return feed && feed->setDeviceExposureBias(bias);
}

std::uint64_t GstCameraFeed::frameCount() const {
  auto feed = live();
  return feed ? feed->frameCount() : 0;
}

}  // namespace capture
