#include "imaging/Start.h"

#include <vips/vips.h>

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace imaging {

namespace {

std::atomic<bool> running{false};
StartOptions chosenOptions;  // written once, before `running` is set

void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// exiv2's settings are its process's: the XMP parser and its namespace registry (not safe to
// change while other threads read metadata), HEIF/AVIF support, its log level.
void startMetadataReader(const StartOptions& options) {
  Exiv2::XmpParser::initialize();
  // Depth namespaces phones write that exiv2 may not know, so their keys read with these
  // prefixes.
  for (auto [ns, prefix] : {std::pair{"http://ns.google.com/photos/1.0/depthmap/", "GDepth"},
                            std::pair{"http://ns.apple.com/depthData/1.0/", "apdi"}}) {
    try {
      if (Exiv2::XmpProperties::prefix(ns).empty()) Exiv2::XmpProperties::registerNs(ns, prefix);
    } catch (const std::exception&) {
    }
  }
  // HEIF and AVIF files (phones' photos) are read only with this on.
  Exiv2::enableBMFF(true);
  if (!options.libraryWarnings) Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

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
    startMetadataReader(options);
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
