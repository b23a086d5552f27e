// Loading the heavy codecs' module: found beside the image library itself (the build tree's lib/
// and the installed lib/velora/ hold both), opened once, on first need.
#include "imaging/HeavyCodecs.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

namespace imaging::detail {

namespace {

std::filesystem::path moduleBesideThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&heavyCodecs), &info) == 0 || !info.dli_fname) return kHeavyCodecsModule;
  return std::filesystem::path(info.dli_fname).parent_path() / kHeavyCodecsModule;
}

foundation::Result<const HeavyCodecs*> load() {
  const std::filesystem::path module = moduleBesideThisLibrary();
  // Local: the module's symbols serve only the pointer it hands back. Never closed: libvips
  // cannot be stopped and started again in one process.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return foundation::Error{"the image library cannot load its codecs for this format (" +
                             std::string(reason ? reason : module.string()) + ")"};
  }
  auto entry = reinterpret_cast<HeavyCodecsEntry>(dlsym(handle, kHeavyCodecsEntry));
  if (!entry) return foundation::Error{module.string() + " has no " + kHeavyCodecsEntry};
  std::string error;
  const StartOptions options = startedOptions();
  const HeavyCodecs* codecs = entry(&options, &error);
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
