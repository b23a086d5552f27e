/*
 * Loads an extension module into the process, calls its entry point with main-style arguments and
 * takes the widget bundle it registers. The bundle arrives through ExtensionHost's shared
 * registration, not as a return value, so the order of clearing, loading, starting and reading
 * matters. findWidget() then picks one widget of the result by its kind.
 */
#include "Loader.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <system_error>

namespace widgethost {

using foundation::Error;

foundation::Result<LoadedExtension> loadExtension(const std::filesystem::path& module,
                                                  const std::filesystem::path& photoLibrary) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) return Error{"no extension module at " + module.string()};
  std::filesystem::path absolute = std::filesystem::absolute(module, ec);
  if (!photoLibrary.empty()) {
    if (!std::filesystem::is_directory(photoLibrary, ec))
      return Error{"the photo library " + photoLibrary.string() + " is not a directory"};
    // The photo layer reads this when the extension first opens its library. Passing it this
    // way keeps the host free of the photo layer (and its codecs) for extensions without one.
    setenv("VELORA_PHOTO_LIBRARY", std::filesystem::absolute(photoLibrary, ec).c_str(), 1);
  }

  // Emptied first, so a bundle found after the start does not come from an earlier load.
  widgets::ExtensionHost::clear();
  // RTLD_NOW makes a missing function symbol fail here instead of at a later call. The handle
  // stays open because the returned widgets run code from the module.
  void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    return Error{"cannot load " + module.string() + ": " + (reason ? reason : "unknown reason")};
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "NSExtensionMain"));
  if (!entry) return Error{module.string() + " is not an extension: it has no NSExtensionMain entry point"};

  std::string name = absolute.filename().string();
  // The entry point takes a writable char*, so the name is copied into a null-terminated buffer
  // that outlives the call.
  std::vector<char> argument(name.begin(), name.end());
  argument.push_back('\0');
  char* argv[] = {argument.data(), nullptr};
  int status = entry(1, argv);
  if (status != 0)
    return Error{"the extension " + module.string() + " failed to start (status " + std::to_string(status) +
                 "); its resource bundle must lie beside it as " + absolute.stem().string() + ".bundle"};
  auto bundle = widgets::ExtensionHost::registeredBundle();
  if (!bundle) return Error{module.string() + " started but registered no widget bundle"};
  return LoadedExtension{absolute, std::move(*bundle)};
}

foundation::Result<widgets::WidgetConfiguration> findWidget(const LoadedExtension& extension, const std::string& kind) {
  std::string kinds;
  for (const auto& widget : extension.widgets()) {
    if (widget.kind() == kind) return widget;
    // Collected for the error text: kinds A and B read "A, B".
    kinds += (kinds.empty() ? "" : ", ") + widget.kind();
  }
  return Error{"no widget of kind \"" + kind + "\" in " + extension.module.filename().string() + " (kinds: " + kinds +
               ")"};
}

}  // namespace widgethost
