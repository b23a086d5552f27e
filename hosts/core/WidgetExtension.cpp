/*
 * Loads a widget module and pairs its absolute path with the bundle it registered, then looks up
 * single widgets in that pair by kind. The registration passes through state shared by the whole
 * process in ExtensionHost, so it is cleared, filled by the load and read back in that order.
 */
#include "WidgetExtension.h"

#include <system_error>

#include "foundation/ExtensionModule.h"
#include "foundation/HostSettings.h"

namespace hostcore {

using foundation::Error;

foundation::Result<WidgetExtension> loadWidgetExtension(const std::filesystem::path& module,
                                                        const std::filesystem::path& photoLibrary) {
  std::error_code ec;
  if (!photoLibrary.empty()) {
    if (!std::filesystem::is_directory(photoLibrary, ec))
      return Error{"the photo library " + photoLibrary.string() + " is not a directory"};
    foundation::HostSettings::setPhotoLibraryFolder(std::filesystem::absolute(photoLibrary, ec));
  }
  // Without this, a bundle left by an earlier load could be taken for this module's when this one
  // registers none.
  widgets::ExtensionHost::clear();
  if (auto loaded = foundation::loadExtensionModule(module); !loaded) return loaded.error();
  auto bundle = widgets::ExtensionHost::registeredBundle();
  if (!bundle) return Error{module.string() + " started but registered no widget bundle"};
  return WidgetExtension{std::filesystem::absolute(module, ec), std::move(*bundle)};
}

foundation::Result<widgets::WidgetConfiguration> findWidget(const WidgetExtension& extension, const std::string& kind) {
  // Collected while searching, so a miss can list what was passed over, such as "clock, photo".
  std::string kinds;
  for (const auto& widget : extension.widgets()) {
    if (widget.kind() == kind) return widget;
    kinds += (kinds.empty() ? "" : ", ") + widget.kind();
  }
  return Error{"no widget of kind \"" + kind + "\" in " + extension.module.filename().string() + " (kinds: " + kinds +
               ")"};
}

}  // namespace hostcore
