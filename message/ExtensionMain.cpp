// The module's one exported symbol: the extension entry the messaging host calls after
// loading the module.
#include "MessagesViewController.h"
#include "foundation/Bundle.h"
#include "foundation/ExtensionModule.h"
#include "foundation/Log.h"

extern "C" VELORA_EXPORT int NSExtensionMain(int, char**) {
  auto bundle = foundation::Bundle::besideModule(reinterpret_cast<const void*>(&NSExtensionMain));
  if (!bundle) return 1;
  foundation::Bundle::setMain(bundle);
  foundation::Log::setSystemLogName("Velora-Camera-Message");
  registerMessageExtensionClasses();
  return 0;
}
