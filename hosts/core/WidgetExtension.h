#pragma once
// Starting a widget extension in this process, the way the platform's widget host does: load
// the module and run its entry point (foundation/ExtensionModule.h), then take the widget
// bundle it registered. (WidgetProcess.h starts one in a process of its own.)
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Result.h"
#include "widgets/ExtensionHost.h"

namespace hostcore {

struct WidgetExtension {
  std::filesystem::path module;
  widgets::RegisteredBundle bundle;
  // The bundle's widgets, evaluated for the current system version.
  std::vector<widgets::WidgetConfiguration> widgets() const { return bundle.body(); }
};

// Errors name the module and what is wrong: no such file, not loadable, not an extension
// (no entry point), a failed start (missing resource bundle), no widget bundle registered.
// `photoLibrary`, when not empty, is made the extension's photo library before it starts
// (foundation::HostSettings), so the host needs no photo layer of its own.
foundation::Result<WidgetExtension> loadWidgetExtension(const std::filesystem::path& module,
                                                        const std::filesystem::path& photoLibrary = {});

// The widget of `kind`, or an error listing the kinds there are.
foundation::Result<widgets::WidgetConfiguration> findWidget(const WidgetExtension& extension, const std::string& kind);

}  // namespace hostcore
