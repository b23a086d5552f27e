/*
 * Keeps one process-wide flag that start() sets and checkStarted() reads, turning a missing start
 * into an Error; no camera is opened here.
 */
#include "capture/Start.h"

#include <atomic>

namespace capture {
namespace {

std::atomic<bool> gStarted{false};

}  // namespace

foundation::Status start() {
  gStarted.store(true, std::memory_order_release);
  return foundation::okStatus();
}

foundation::Status checkStarted() {
  if (gStarted.load(std::memory_order_acquire)) return foundation::okStatus();
  return foundation::Error{"the camera stack was not started (a program calls capture::start() from its main)"};
}

}  // namespace capture
