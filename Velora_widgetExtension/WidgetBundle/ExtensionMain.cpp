// The extension's entry point, the one symbol the module exports. It publishes the
// extension's classes to the object runtime, then runs the bundle's main routine, which finds
// the module's resource bundle and hands VeloraBundle to the host.
#include "AppGroup/Publish.h"
#include "Intents/Publish.h"
#include "LUTFilter/Publish.h"
#include "PhotoManager/Publish.h"
#include "WidgetBundle/VeloraBundle.h"
#include "foundation/ProcessMemory.h"
#include "imaging/Codecs.h"
#include "widgets/WidgetBundle.h"

namespace {
// Any object of the module: the bundle beside the module is found from its address.
const char moduleAnchor = 0;
}  // namespace

extern "C" VELORA_EXTENSION_EXPORT int NSExtensionMain(int, char**) {
  // The extension's process keeps its image buffers for the next request (the first ones on
  // huge pages), and the image library starts with the extension, not inside the first request
  // the host makes.
  foundation::tuneHeapForImageBuffers();
  imaging::ensureVipsStarted();
  publishLUTFilterToRuntime();
  publishIntentsToRuntime();
  publishPhotoManagerToRuntime();
  publishAppGroupToRuntime();
  return widgets::WidgetBundle::main<VeloraBundle>(&moduleAnchor);
}
