#include "imaging/Start.h"

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <atomic>
#include <mutex>

#include "imaging/HeavyCodecs.h"

namespace imaging {

namespace {

std::atomic<bool> running{false};
StartOptions chosenOptions;  // written once, before `running` is set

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
  std::call_once(once, [&] {
    chosenOptions = options;
    startMetadataReader(options);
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

const StartOptions& startedOptions() {
  static const StartOptions defaults;
  return running.load(std::memory_order_acquire) ? chosenOptions : defaults;
}

}  // namespace imaging
