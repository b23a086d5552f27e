#pragma once
// The camera stack module's live camera: a GStreamer pipeline of the source part it is given,
// then a decoder, a conversion to RGBA and an appsink (the behaviour GstCameraFeed.h states).
// Internal to the module. Thread-safe.
#include <memory>
#include <string>

#include "capture/CameraFeed.h"
#include "foundation/ThreadAnnotations.h"

namespace capture::gstmodule {

class LiveFeed final : public CameraFeed {
 public:
  explicit LiveFeed(std::string sourceDescription);
  ~LiveFeed() override;  // stops the pipeline; waits for no callback in flight

  foundation::Status start() override;
  bool waitForPicture(double seconds) const override;
  imaging::Image frame(bool full, float bias) const override;
  std::shared_ptr<const std::vector<std::uint8_t>> jpegOf(const imaging::Image& frame) const override;
  bool isConnected() const override;
  bool setDeviceExposureBias(float bias) override;
  std::uint64_t frameCount() const override;

  struct Pipeline;

 private:
  std::shared_ptr<Pipeline> running() const;

  std::string description_;
  mutable foundation::Mutex mutex_;
  std::shared_ptr<Pipeline> pipeline_ GUARDED_BY(mutex_);  // made by start(); shared with GStreamer's callbacks
};

}  // namespace capture::gstmodule
