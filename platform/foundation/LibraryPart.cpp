/*
 * Looks for a module in the folder of the library that holds this code, loads it, and returns the
 * address of one named function in it, or an Error.
 */
#include "foundation/LibraryPart.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace foundation {

Result<void*> loadLibraryPart(const char* fileName, const char* entry) {
  Dl_info info{};
  std::filesystem::path module = fileName;
  // If dladdr cannot tell, the bare file name stays and dlopen follows its own search path.
  if (dladdr(reinterpret_cast<const void*>(&loadLibraryPart), &info) != 0 && info.dli_fname)
    module = std::filesystem::path(info.dli_fname).parent_path() / fileName;
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return Error{"cannot load " + module.string() + ": " + (reason ? reason : "no reason given")};
  }
  void* function = dlsym(handle, entry);
  if (!function) return Error{module.string() + " has no " + entry};
  return function;
}

}  // namespace foundation
