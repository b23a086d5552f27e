/*
 * Brings up the imaging and capture parts in that order, stopping at the first failure, and
 * separately loads an extension module, treating a load that leaves no principal class registered
 * as an error.
 */
#include "MessageExtension.h"

#include "capture/Start.h"
#include "foundation/ExtensionModule.h"
#include "imaging/Start.h"
#include "messages/Extension.h"

namespace hostcore {

foundation::Status startMessageHostPlatform() {
  VELORA_TRY(imaging::start());
  return capture::start();
}

foundation::Status startMessageExtension(const std::filesystem::path& module) {
  VELORA_TRY(foundation::loadExtensionModule(module));
  if (!messages::registeredPrincipalClass())
    return foundation::Error{module.string() + " started but registered no principal class"};
  return foundation::okStatus();
}

}  // namespace hostcore
