#pragma once
// Where the programs find what was installed with them, relative to their own file: the
// widget-host program beside them and the widget extension module with its bundle in
// ../lib/velora/extensions (installed) or ../extensions (the build tree).
#include <filesystem>

namespace board {

struct InstalledPaths {
  std::filesystem::path self;  // the running program
  std::filesystem::path widgetHost;
  std::filesystem::path widgetModule;
};

// `argv0` is used only when /proc/self/exe cannot be read.
InstalledPaths installedPaths(const char* argv0);

}  // namespace board
