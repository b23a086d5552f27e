/*
 * Loads a shared module into the process and calls its exported entry function, turning a failure
 * at each stage into an Error with its cause. The handle is not closed on any path, so a module
 * that loaded stays mapped even if its entry is missing or fails.
 */
#include "foundation/ExtensionModule.h"

#include <dlfcn.h>

#include <string>
#include <system_error>
#include <vector>

namespace foundation {

Status loadExtensionModule(const std::filesystem::path& module) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) return Error{"no extension module at " + module.string()};
  // dlopen searches the library paths for a name without a slash; an absolute path makes it open
  // this very file.
  const std::filesystem::path absolute = std::filesystem::absolute(module, ec);
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return Error{"cannot load " + module.string() + ": " + (reason ? reason : "unknown reason")};
  }
  auto entry = reinterpret_cast<ExtensionEntry>(dlsym(handle, kExtensionEntryPoint));
  if (!entry)
    return Error{module.string() + " is not an extension: it has no " + kExtensionEntryPoint + " entry point"};

  const std::string name = absolute.filename().string();
  // argv takes mutable characters, so the name is copied into a NUL-terminated buffer that lives
  // only for the duration of the call.
  std::vector<char> argument(name.begin(), name.end());
  argument.push_back('\0');
  char* argv[] = {argument.data(), nullptr};
  if (const int status = entry(1, argv); status != 0)
    return Error{"the extension " + module.string() + " failed to start (status " + std::to_string(status) +
                 "); its resource bundle must lie beside it as " + absolute.stem().string() + ".bundle"};
  return okStatus();
}

}  // namespace foundation
