#include "capture/Start.h"

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/ThreadAnnotations.h"

namespace capture {
namespace {

foundation::Mutex gMutex;
std::optional<foundation::Status> gResult GUARDED_BY(gMutex);
std::atomic<bool> gRunning{false};

}  // namespace

foundation::Status start() {
  foundation::MutexLock lock(gMutex);
  if (gResult) return *gResult;
  GError* error = nullptr;
  if (gst_init_check(nullptr, nullptr, &error)) {
    gResult = foundation::okStatus();
    gRunning.store(true, std::memory_order_release);
  } else {
    gResult = foundation::Error{std::string("GStreamer does not start: ") +
                                (error && error->message ? error->message : "unknown reason")};
    g_clear_error(&error);
  }
  return *gResult;
}

foundation::Status checkStarted() {
  if (gRunning.load(std::memory_order_acquire)) return foundation::okStatus();
  foundation::MutexLock lock(gMutex);
  if (gResult) return *gResult;
  return foundation::Error{"the camera stack was not started (a program calls capture::start() from its main)"};
}

}  // namespace capture
