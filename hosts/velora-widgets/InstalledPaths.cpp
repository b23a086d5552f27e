/*
 * Builds the paths from the running binary's own directory, taking the first extension module
 * found on disk and otherwise naming the build-tree location.
 */
#include "InstalledPaths.h"

namespace board {

InstalledPaths installedPaths(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  std::filesystem::path bin = self.parent_path();
  InstalledPaths paths;
  paths.self = self;
  paths.widgetHost = bin / "widget-host";
  for (const auto& candidate : {bin.parent_path() / "lib" / "velora" / "extensions" / "Velora-widget.so",
                                bin.parent_path() / "extensions" / "Velora-widget.so"})
    if (std::filesystem::exists(candidate, ec)) {
      paths.widgetModule = candidate;
      break;
    }
  // Leaves a path to name in an error even when neither candidate exists, so the caller has to
  // check it.
  if (paths.widgetModule.empty()) paths.widgetModule = bin.parent_path() / "extensions" / "Velora-widget.so";
  return paths;
}

}  // namespace board
