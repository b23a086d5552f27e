#include "PhotoManager/Authorization.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Log.h"
#include "photos/PHPhotoLibrary.h"

namespace {

constexpr const char* kUnknownStatusMessage = "PHPhotoLibrary::execute - \"Unknown case\"";

[[noreturn]] void stopForUnknownStatus() {
  foundation::Log::console(kUnknownStatusMessage);
  // The host reports the crash with what reached standard error: written there directly, as
  // the process is going down, past any capture or sink of the log.
  std::fprintf(stderr, "Fatal error: %s\n", kUnknownStatusMessage);
  // abort() need not flush stdio buffers, so every output stream is flushed first or the last
  // messages could be lost.
  std::fflush(nullptr);
  std::abort();
}

}  // namespace

int readAuthorizationStatus() {
  const int status = photos::PHPhotoLibrary::authorizationStatus();
  if (status < photos::PHAuthorizationStatusNotDetermined || status > photos::PHAuthorizationStatusLimited)
    stopForUnknownStatus();
  return status;
}
