/*
 * Describes the two intents, their responses and their handling protocols to the runtime, starting
 * with the base classes they name as parents. The shared template gives both responses the same
 * selectors, differing in the class name and code enumeration. Bodies turn Values into typed
 * arguments first and return an error Value before changing the object when that fails.
 */
#include "Intents/Publish.h"

#include "Intents/ConfigurationIntent.h"
#include "Intents/ConfigurationIntentResponse.h"
#include "Intents/FiltersConfigurationIntent.h"
#include "Intents/FiltersConfigurationIntentResponse.h"
#include "foundation/Runtime.h"
#include "intents/Publish.h"

namespace {

using foundation::Arguments;
using foundation::Object;
using foundation::Value;

// A null pointer becomes the null Value instead of a Value that holds an empty object.
Value objectValue(std::shared_ptr<Object> object) { return object ? Value(std::move(object)) : Value(); }

// The code for a raw value passed through the runtime; nothing for a non-integer or one outside 0..6.
template <class Code>
std::optional<Code> codeArgument(const Value& value) {
  // Two separate checks: a text fails here, while 7 is an integer and is turned down by the range
  // check below. The value 4 passes both and becomes success.
  const std::int64_t* raw = value.asInteger();
  if (!raw) return std::nullopt;
  return responseCodeFromRawValue<Code>(*raw);
}

// Code cannot be deduced from the arguments, so callers name it along with Response, and it has to
// be the enumeration that Response uses.
template <class Response, class Code>
foundation::ClassDefinition responseDefinition(const std::string& name) {
  auto definition = intents::intentClassDefinition<Response>(name, "INIntentResponse");
  // The code is checked before the activity, so when both are wrong the caller gets the code
  // error.
  definition.classMethod("initWithCode:userActivity:", [name](const Arguments& arguments) {
    auto code = codeArgument<Code>(arguments[0]);
    if (!code) return Value::error(name + " codes are the integers 0 to 6");
    // The result has two levels: a failed conversion is an error, while a successful one may still
    // hold a null activity, which is passed on.
    auto activity = intents::NSUserActivity::fromValue(arguments[1]);
    if (!activity) return Value::error(activity.error().message);
    return objectValue(Response::initWithCode(*code, *activity));
  });
  // Gives the raw integer, the same form that setCode: accepts, so a code read from one response
  // can be set on another.
  definition.instanceMethod(
      "code", [](Object& self, const Arguments&) { return Value(rawValue(static_cast<Response&>(self).code())); });
  // On an error the response keeps the code it had.
  definition.instanceMethod("setCode:", [name](Object& self, const Arguments& arguments) {
    auto code = codeArgument<Code>(arguments[0]);
    if (!code) return Value::error(name + " codes are the integers 0 to 6");
    static_cast<Response&>(self).setCode(*code);
    return Value();
  });
  return definition;
}

foundation::ProtocolDefinition protocol(std::string name, std::vector<std::string> selectors) {
  return foundation::ProtocolDefinition{std::move(name), {"NSObject"}, std::move(selectors)};
}

}  // namespace

void publishIntentsToRuntime() {
  // Runs first so that "INIntent" and "INIntentResponse", named as superclasses below, are already
  // defined.
  intents::publishIntentBasesToRuntime();
  auto& runtime = foundation::Runtime::shared();

  runtime.defineClass(intents::intentClassDefinition<ConfigurationIntent>("ConfigurationIntent", "INIntent"));

  auto filters = intents::intentClassDefinition<FiltersConfigurationIntent>("FiltersConfigurationIntent", "INIntent");
  filters.instanceMethod("parameter", [](Object& self, const Arguments&) {
    auto number = static_cast<FiltersConfigurationIntent&>(self).parameter();
    return number ? number->value() : Value();
  });
  filters.instanceMethod("setParameter:", [](Object& self, const Arguments& arguments) {
    auto number = foundation::NSNumber::fromValue(arguments[0]);
    // Null and a wrong type both leave number empty; isNull tells them apart. Null goes on and
    // clears the parameter, whereas a text gives the error and keeps the stored number.
    if (!number && !arguments[0].isNull()) return Value::error("parameter is a number or null");
    static_cast<FiltersConfigurationIntent&>(self).setParameter(number);
    return Value();
  });
  // The definition is moved here, so the two parameter selectors have to be added before it.
  runtime.defineClass(std::move(filters));

  runtime.defineClass(
      responseDefinition<ConfigurationIntentResponse, ConfigurationIntentResponseCode>("ConfigurationIntentResponse"));
  runtime.defineClass(responseDefinition<FiltersConfigurationIntentResponse, FiltersConfigurationIntentResponseCode>(
      "FiltersConfigurationIntentResponse"));

  runtime.defineProtocol(
      protocol("ConfigurationIntentHandling", {"confirmConfiguration:completion:", "handleConfiguration:completion:"}));
  runtime.defineProtocol(protocol("FiltersConfigurationIntentHandling", {"confirmFiltersConfiguration:completion:",
                                                                         "handleFiltersConfiguration:completion:"}));
}
