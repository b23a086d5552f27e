/*
 * Lets callers reach intents, responses and user activities through the object runtime, where
 * arguments and results are Values. An instance method unpacks its arguments, calls the C++ method
 * on the object behind it and wraps the result again. Archives take one path: initWithCoder: hands
 * its argument to coderFromValue, and the NSCoder that yields goes to the class's own decoding.
 */
#include "intents/Publish.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonText.h"
#include "intents/Intent.h"
#include "intents/IntentResponse.h"
#include "intents/UserActivity.h"

namespace intents {

// A dictionary is written out as JSON text first, so both accepted forms go through the same
// NSCoder parsing and report its errors alike.
foundation::Result<NSCoder> coderFromValue(const foundation::Value& value) {
  if (const std::string* text = value.asString()) return NSCoder::fromArchivedData(*text);
  if (value.asDictionary()) return NSCoder::fromArchivedData(foundation::jsonText(value.toJson()));
  return foundation::Error{"initWithCoder: takes an archive (the text that archivedData gives)"};
}

void publishIntentBasesToRuntime() {
  using foundation::Arguments;
  using foundation::Object;
  using foundation::Value;
  auto& runtime = foundation::Runtime::shared();

  auto intent = intentClassDefinition<INIntent>("INIntent", "NSObject");
  // The casts in these methods are unchecked: they rely on the runtime calling a method only on
  // objects of the class that defines it or of a subclass.
  intent.instanceMethod("archivedData", [](Object& self, const Arguments&) {
    return Value(static_cast<INIntent&>(self).archivedData());
  });
  intent.instanceMethod(
      "parameters", [](Object& self, const Arguments&) { return Value(static_cast<INIntent&>(self).parameters()); });
  intent.instanceMethod("valueForParameter:", [](Object& self, const Arguments& arguments) {
    const std::string* key = arguments[0].asString();
    if (!key) return Value::error("valueForParameter: takes a parameter name");
    return static_cast<INIntent&>(self).valueForParameter(*key);
  });
  // The arguments stand in selector order: the value is arguments[0], the name arguments[1]. A
  // null value removes the parameter.
  intent.instanceMethod("setValue:forParameter:", [](Object& self, const Arguments& arguments) {
    const std::string* key = arguments[1].asString();
    if (!key) return Value::error("setValue:forParameter: takes a value and a parameter name");
    static_cast<INIntent&>(self).setValueForParameter(*key, arguments[0]);
    return Value();
  });
  runtime.defineClass(std::move(intent));

  auto response = intentClassDefinition<INIntentResponse>("INIntentResponse", "NSObject");
  response.instanceMethod("archivedData", [](Object& self, const Arguments&) {
    return Value(static_cast<INIntentResponse&>(self).archivedData());
  });
  response.instanceMethod("userActivity", [](Object& self, const Arguments&) {
    const auto& activity = static_cast<INIntentResponse&>(self).userActivity();
    return activity ? Value(std::shared_ptr<Object>(activity)) : Value();
  });
  response.instanceMethod("setUserActivity:", [](Object& self, const Arguments& arguments) {
    // Null gives a successful result holding no activity, so it clears the one set before; a bad
    // value leaves that one in place.
    auto activity = NSUserActivity::fromValue(arguments[0]);
    if (!activity) return Value::error(activity.error().message);
    static_cast<INIntentResponse&>(self).setUserActivity(*activity);
    return Value();
  });
  runtime.defineClass(std::move(response));

  // Filled in by hand because intentClassDefinition needs T::init and T::initWithCoder, which
  // NSUserActivity does not have.
  foundation::ClassDefinition activity;
  activity.name = "NSUserActivity";
  activity.superclass = "NSObject";
  activity.instanceMethod("activityType", [](Object& self, const Arguments&) {
    return Value(static_cast<NSUserActivity&>(self).activityType());
  });
  activity.instanceMethod(
      "userInfo", [](Object& self, const Arguments&) { return Value(static_cast<NSUserActivity&>(self).userInfo()); });
  runtime.defineClass(std::move(activity));
}

}  // namespace intents
