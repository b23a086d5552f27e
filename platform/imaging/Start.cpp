#include "imaging/Start.h"

#include <vips/vips.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace imaging {

namespace {

std::atomic<bool> running{false};
StartOptions chosenOptions;  // written once, before `running` is set

void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

foundation::Status start(const StartOptions& options) {
  static std::once_flag once;
  static std::optional<foundation::Error> failure;
  std::call_once(once, [&] {
    if (VIPS_INIT("velora") != 0) {
      failure = foundation::Error{"the image library cannot start: libvips did not initialise"};
      return;
    }
    chosenOptions = options;
    if (!options.operationCache) {
      vips_cache_set_max(0);
      vips_cache_set_max_mem(0);
    }
    if (!std::getenv("VIPS_CONCURRENCY")) vips_concurrency_set(options.operationThreads);
    if (!options.libraryWarnings) {
      const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO);
      g_log_set_handler("VIPS", levels, quiet, nullptr);
    }
    running.store(true, std::memory_order_release);
  });
  if (failure) return *failure;
  return foundation::okStatus();
}

foundation::Status checkStarted() {
  if (running.load(std::memory_order_acquire)) return foundation::okStatus();
  return foundation::Error{"the image library was not started (a program calls imaging::start() from its main)"};
}

const StartOptions& startedOptions() {
  static const StartOptions defaults;
  return running.load(std::memory_order_acquire) ? chosenOptions : defaults;
}

}  // namespace imaging
