// The extension's entry point, the one symbol the module exports. It publishes the
// extension's classes to the object runtime, then runs the bundle's main routine, which finds
// the module's resource bundle and hands VeloraBundle to the host. It only registers: the
// host's main has started the image library and owns every process-wide setting.
#include "AppGroup/Publish.h"
#include "Intents/Publish.h"
#include "LUTFilter/Publish.h"
#include "PhotoManager/Publish.h"
#include "WidgetBundle/VeloraBundle.h"
#include "widgets/WidgetBundle.h"

namespace {
// Any object of the module: the bundle beside the module is found from its address.
const char moduleAnchor = 0;
}  // namespace

extern "C" VELORA_EXPORT int NSExtensionMain(int, char**) {
  publishLUTFilterToRuntime();
  publishIntentsToRuntime();
  publishPhotoManagerToRuntime();
  publishAppGroupToRuntime();
  return widgets::WidgetBundle::main<VeloraBundle>(&moduleAnchor);
}
