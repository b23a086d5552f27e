#pragma once
// The handshake between a message-extension module and its host.
//
// The host loads the module with foundation::loadExtensionModule. Its entry point sets the
// main bundle (the bundle beside the module), registers the classes its interface definition
// names, registers its principal class here and returns 0. The host then makes the principal
// controller with makePrincipalViewController: the controller comes from the registered
// factory and its views from the interface definition file of the main bundle. The host never
// includes the module's headers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "messages/MessagesAppViewController.h"

namespace messages {

struct PrincipalClass {
  std::string name;                 // published to the object runtime under this name
  std::string interfaceDefinition;  // a resource of the main bundle ("MainInterface.json")
  std::function<std::shared_ptr<MSMessagesAppViewController>()> make;
};

// Called by the module's entry point; replaces an earlier registration. Thread-safe.
VELORA_EXPORT void registerPrincipalClass(PrincipalClass principal);
VELORA_EXPORT std::optional<PrincipalClass> registeredPrincipalClass();

// A new principal controller with its interface definition set (its view loads on first
// access). Errors: no registered class, no or a bad interface definition, a definition made
// for another controller class.
VELORA_EXPORT foundation::Result<std::shared_ptr<MSMessagesAppViewController>> makePrincipalViewController();

}  // namespace messages
