#pragma once
// Publishing intent classes to the object runtime.
//
// publishIntentBasesToRuntime() publishes "INIntent", "INIntentResponse" and "NSUserActivity"
// (idempotent; call it before publishing subclasses). intentClassDefinition<T>() starts the
// definition of a subclass T with the class methods every intent class answers:
//   "new", "init"        -> T::init()
//   "initWithCoder:"      -> T::initWithCoder(archive), null when the base decoding gives none;
//                            the argument is the archive text or the same JSON as a dictionary
// and the instance methods inherited from the base ("archivedData", "parameters",
// "valueForParameter:", "setValue:forParameter:" on intents; "userActivity",
// "setUserActivity:" on responses).
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/Runtime.h"
#include "intents/Coder.h"

namespace intents {

VELORA_EXPORT void publishIntentBasesToRuntime();

// The coder for an "initWithCoder:" argument; an error Value when it is not an archive.
VELORA_EXPORT foundation::Result<NSCoder> coderFromValue(const foundation::Value& value);

template <class T>
foundation::ClassDefinition intentClassDefinition(std::string name, std::string superclass) {
  foundation::ClassDefinition definition;
  definition.name = std::move(name);
  definition.superclass = std::move(superclass);
  auto make = [](const foundation::Arguments&) {
    return foundation::Value(std::shared_ptr<foundation::Object>(T::init()));
  };
  definition.classMethod("new", make).classMethod("init", make);
  definition.classMethod("initWithCoder:", [](const foundation::Arguments& arguments) {
    auto coder = coderFromValue(arguments.at(0));
    if (!coder) return foundation::Value::error(coder.error().message);
    auto object = T::initWithCoder(*coder);
    return object ? foundation::Value(std::shared_ptr<foundation::Object>(object)) : foundation::Value();
  });
  return definition;
}

}  // namespace intents
