// Loading the heavy codecs' module: found beside the image library itself (the build tree's lib/
// and the installed lib/velora/ hold both), opened once, on first need.
#include "imaging/HeavyCodecs.h"

#include <mutex>
#include <optional>

#include "foundation/LibraryPart.h"

namespace imaging::detail {

namespace {

foundation::Result<const HeavyCodecs*> load() {
  auto entry = foundation::loadLibraryPart(kHeavyCodecsModule, kHeavyCodecsEntry);
  if (!entry)
    return foundation::Error{"the image library cannot load its codecs for this format (" + entry.error().message +
                             ")"};
  std::string error;
  const StartOptions options = startedOptions();
  const HeavyCodecs* codecs = reinterpret_cast<HeavyCodecsEntry>(*entry)(&options, &error);
  if (!codecs) return foundation::Error{error};
  return codecs;
}

}  // namespace

foundation::Result<const HeavyCodecs*> heavyCodecs() {
  VELORA_TRY(checkStarted());
  static std::once_flag once;
  static std::optional<foundation::Result<const HeavyCodecs*>> loaded;
  std::call_once(once, [] { loaded = load(); });
  return *loaded;
}

}  // namespace imaging::detail
