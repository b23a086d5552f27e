#pragma once
// WidgetBundle: the entry of a widget extension.
//
// An extension is a loadable module (Name.so with its resources in Name.bundle beside it)
// that exports one C function, the extension entry (foundation/ExtensionModule.h):
//
//   extern "C" VELORA_EXPORT int NSExtensionMain(int argc, char** argv);
//
// The host loads the module, which runs NSExtensionMain, and then reads the bundle it
// registered (ExtensionHost). The entry runs the bundle's main routine,
// widgets::WidgetBundle::main<B>(anchor), which
//   1. finds the module's resource bundle from `anchor` (any object of the module) and makes it
//      foundation::Bundle::main(); a missing bundle directory fails the start (status 1);
//   2. registers B's body with the host.
// The host calls B().body() whenever it needs the declarations; a bundle type looks like
//
//   struct MyBundle {
//     std::vector<widgets::WidgetConfiguration> body() const { return {PhotoWidget().body(), LockWidget().body()}; }
//   };
//
// Declarations may depend on widgets::systemVersionAtLeast(...), which the host sets first.
// An extension that publishes classes to the object runtime does so in its entry before it
// calls main, e.g.
//
//   namespace { const char anchor = 0; }
//   extern "C" VELORA_EXPORT int NSExtensionMain(int, char**) {
//     publishIntentsToRuntime();
//     return widgets::WidgetBundle::main<MyBundle>(&anchor);
//   }
//
// or, with nothing to publish, VELORA_WIDGET_EXTENSION_MAIN(MyBundle).
#include <concepts>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/Export.h"
#include "foundation/ExtensionModule.h"
#include "widgets/Configuration.h"
#include "widgets/ExtensionHost.h"

namespace widgets {

template <class B>
concept WidgetBundleType = std::default_initializable<B> && requires(const B bundle) {
  { bundle.body() } -> std::convertible_to<std::vector<WidgetConfiguration>>;
};

class WidgetBundle {
 public:
  // The bundle's main routine; `moduleAnchor` is the address of any object of the module.
  // Returns 0 once the bundle is registered, 1 when the module's resources are missing.
  template <WidgetBundleType B>
  static int main(const void* moduleAnchor) {
    return start(
        typeid(B).name(), [] { return std::vector<WidgetConfiguration>(B().body()); }, moduleAnchor);
  }

 private:
  // Exported alone: the class's templates stay in the module that instantiates them.
  VELORA_EXPORT static int start(std::string name, std::function<std::vector<WidgetConfiguration>()> body,
                                 const void* moduleAnchor);
};

}  // namespace widgets

#define VELORA_WIDGET_EXTENSION_MAIN(BundleType)                              \
  namespace {                                                                 \
  const char veloraExtensionAnchor = 0;                                       \
  }                                                                           \
  extern "C" VELORA_EXPORT int NSExtensionMain(int, char**) {                 \
    return ::widgets::WidgetBundle::main<BundleType>(&veloraExtensionAnchor); \
  }
