// The test extension's entry: publishes its classes to the object runtime, then runs the
// widget bundle's main routine.
#include "CounterWidget.h"
#include "SlotsWidget.h"
#include "foundation/Runtime.h"
#include "intents/Publish.h"
#include "widgets/WidgetBundle.h"

namespace {

// Tests index the widgets by this order, Slots first.
struct TestBundle {
  std::vector<widgets::WidgetConfiguration> body() const { return {SlotsWidget().body(), CounterWidget().body()}; }
};

// The intent bases go first because SlotsIntent names INIntent as its superclass.
void publishToRuntime() {
  intents::publishIntentBasesToRuntime();
  foundation::Runtime::shared().defineClass(intents::intentClassDefinition<SlotsIntent>("SlotsIntent", "INIntent"));
  foundation::ClassDefinition greeter;
  greeter.name = "TestGreeter";
  greeter.superclass = "NSObject";
  greeter.classMethod("greetingFor:", [](const foundation::Arguments& arguments) {
    // Null when the argument is not a string; the caller then gets an error value.
    const std::string* name = arguments[0].asString();
    return name ? foundation::Value("hello " + *name) : foundation::Value::error("greetingFor: takes a name");
  });
  foundation::Runtime::shared().defineClass(std::move(greeter));
}

// Only its address is used: it lies inside this module.
const char anchor = 0;

}  // namespace

// C linkage keeps the name unmangled. Classes are published before the bundle's main routine runs.
extern "C" VELORA_EXPORT int NSExtensionMain(int, char**) {
  publishToRuntime();
  return widgets::WidgetBundle::main<TestBundle>(&anchor);
}
