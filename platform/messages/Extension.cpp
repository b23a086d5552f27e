/*
 * Holds the one principal class a message extension registers and builds the host's controller
 * from it. Registration publishes the class to the runtime and then stores it;
 * makePrincipalViewController later takes a copy, loads the interface definition from the main
 * bundle and joins the two. The main bundle must therefore be set before a controller is made.
 */
#include "messages/Extension.h"

#include <mutex>

#include "foundation/Bundle.h"
#include "foundation/Runtime.h"
#include "foundation/ThreadAnnotations.h"
#include "ui/InterfaceDefinition.h"

namespace messages {
namespace {
foundation::Mutex gMutex;
std::optional<PrincipalClass> gPrincipal GUARDED_BY(gMutex);
}  // namespace

void registerPrincipalClass(PrincipalClass principal) {
  foundation::ClassDefinition definition;
  definition.name = principal.name;
  definition.superclass = "MSMessagesAppViewController";
  // Copied out because principal is moved into gPrincipal below, while the runtime's "new" keeps
  // needing the factory.
  auto make = principal.make;
  definition.classMethod("new", [make](const foundation::Arguments&) -> foundation::Value {
    if (!make) return foundation::Value::error("no factory");
    return foundation::Value(std::static_pointer_cast<foundation::Object>(make()));
  });
  foundation::Runtime::shared().defineClass(std::move(definition));
  // Taken only after the runtime has the class, so whoever sees the new registration can also find
  // the class by name.
  foundation::MutexLock lock(gMutex);
  gPrincipal = std::move(principal);
}

// Returns a copy, so the caller can run the factory without holding the lock, and a later
// registration does not change what it works with.
std::optional<PrincipalClass> registeredPrincipalClass() {
  foundation::MutexLock lock(gMutex);
  return gPrincipal;
}

foundation::Result<std::shared_ptr<MSMessagesAppViewController>> makePrincipalViewController() {
  auto principal = registeredPrincipalClass();
  if (!principal || !principal->make)
    return foundation::Error{"no message extension has registered its principal class"};
  auto bundle = foundation::Bundle::main();
  auto file = bundle->pathForResource(principal->interfaceDefinition);
  if (!file)
    return foundation::Error{"the bundle " + bundle->root().string() + " has no interface definition \"" +
                             principal->interfaceDefinition + "\""};
  auto definition = ui::InterfaceDefinition::loadFile(*file, bundle);
  if (!definition) return definition.error();
  // Checked before the factory runs, so a definition for another class, like a missing or
  // unreadable one, ends here with no controller made.
  if (definition->controllerClass() != principal->name)
    return foundation::Error{file->string() + ": made for the controller class \"" + definition->controllerClass() +
                             "\", not \"" + principal->name + "\""};
  auto controller = principal->make();
  if (!controller) return foundation::Error{"the factory of " + principal->name + " made no controller"};
  // The definition is moved to shared ownership with the controller, which loads its view from it
  // later, after this function has returned.
  controller->setInterfaceDefinition(std::make_shared<ui::InterfaceDefinition>(std::move(*definition)));
  return controller;
}

}  // namespace messages
