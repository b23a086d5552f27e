/*
 * Takes a module through loading, entry point lookup, the entry call and a check for a principal
 * class, stopping at the first failure.
 */
#include "messages/ExtensionLoader.h"

#include <dlfcn.h>

#include "messages/Extension.h"

namespace messages {

foundation::Status loadExtensionModule(const std::filesystem::path& module, int argc, char** argv) {
  // RTLD_NOW resolves symbols at once, so a missing one fails here and not at a later call. The
  // handle is not closed, even on the error paths below.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return foundation::Error{"cannot load " + module.string() + ": " + (why ? why : "unknown reason")};
  }
  auto entry = reinterpret_cast<ExtensionEntry>(dlsym(handle, kExtensionEntryPoint));
  if (!entry) return foundation::Error{module.string() + " has no entry point " + kExtensionEntryPoint};
  int status = entry(argc, argv);
  if (status != 0)
    return foundation::Error{module.string() + ": " + kExtensionEntryPoint + " returned " + std::to_string(status)};
  if (!registeredPrincipalClass())
    return foundation::Error{module.string() + ": the entry point registered no principal class"};
  return foundation::okStatus();
}

}  // namespace messages
