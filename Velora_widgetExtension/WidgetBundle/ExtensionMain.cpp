// The extension's entry point, the one symbol the module exports. It publishes the
// extension's classes to the object runtime, then runs the bundle's main routine, which finds
// the module's resource bundle and hands VeloraBundle to the host.
#include "LUTFilter/Publish.h"
#include "Intents/Publish.h"
#if __has_include("PhotoManager/Publish.h")
#include "PhotoManager/Publish.h"
#define VELORA_PUBLISH_PHOTO_MANAGER 1
#endif
#if __has_include("AppGroup/Publish.h")
#include "AppGroup/Publish.h"
#define VELORA_PUBLISH_APP_GROUP 1
#endif
#include "WidgetBundle/VeloraBundle.h"
#include "widgets/WidgetBundle.h"

namespace {
// Any object of the module: the bundle beside the module is found from its address.
const char moduleAnchor = 0;
}  // namespace

extern "C" VELORA_EXTENSION_EXPORT int NSExtensionMain(int, char**) {
  publishLUTFilterToRuntime();
  publishIntentsToRuntime();
#ifdef VELORA_PUBLISH_PHOTO_MANAGER
  publishPhotoManagerToRuntime();
#endif
#ifdef VELORA_PUBLISH_APP_GROUP
  publishAppGroupToRuntime();
#endif
  return widgets::WidgetBundle::main<VeloraBundle>(&moduleAnchor);
}
