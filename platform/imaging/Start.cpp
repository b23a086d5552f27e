/*
 * Keeps the options of the first start() for the whole process and tells other code, through an
 * atomic flag, whether they are set.
 */
#include "imaging/Start.h"

#include <atomic>
#include <mutex>

#include "imaging/HeavyCodecs.h"

namespace imaging {

namespace {

std::atomic<bool> running{false};
StartOptions chosenOptions;  // written once, before `running` is set

}  // namespace

foundation::Status start(const StartOptions& options) {
  static std::once_flag once;
  std::call_once(once, [&] {
    chosenOptions = options;
    // Stored after the options, with release: a thread that loads true with acquire also sees
    // chosenOptions complete.
    running.store(true, std::memory_order_release);
  });
  if (options.heavyCodecsNow) return startHeavyCodecs();
  return foundation::okStatus();
}

foundation::Status startHeavyCodecs() {
  VELORA_TRY(detail::heavyCodecs());
  return foundation::okStatus();
}

foundation::Status checkStarted() {
  if (running.load(std::memory_order_acquire)) return foundation::okStatus();
  return foundation::Error{"the image library was not started (a program calls imaging::start() from its main)"};
}

// Both objects have static storage, so the returned reference outlives the call.
const StartOptions& startedOptions() {
  static const StartOptions defaults;
  return running.load(std::memory_order_acquire) ? chosenOptions : defaults;
}

}  // namespace imaging
