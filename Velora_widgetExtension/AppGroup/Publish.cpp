/*
 * Builds one class definition that binds runtime selectors to calls on the store, then hands it to
 * the runtime as the last step. A runtime call first passes the receiver check in method(), then
 * reaches a body that unpacks its arguments, calls the C++ operation and wraps the outcome in a
 * Value. Wrong receivers and wrongly typed texts or defaults objects come back as error Values
 * before the store is touched. The bodies keep no state of their own; what lasts between calls
 * lives in the store instance they are given.
 */
#include "AppGroup/Publish.h"

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "foundation/Runtime.h"
#include "imaging/Image.h"

namespace {

using foundation::Arguments;
using foundation::Object;
using foundation::Value;
using Store = mySingleSharedDataWithExtensions;

template <class T>
Value objectValue(const std::shared_ptr<T>& object) {
  // The cast to the base pointer shares ownership with the argument, so the Value refers to the
  // same object and not to a copy.
  return Value(std::static_pointer_cast<Object>(object));
}

// An instance method of the store; a receiver of another class gives an error Value.
foundation::InstanceMethod method(const std::string& selector, std::function<Value(Store&, const Arguments&)> body) {
  // The lambda outlives this call, so it owns its copy of the selector and the moved body;
  // capturing either by reference would leave it dangling.
  return [selector, body = std::move(body)](Object& self, const Arguments& arguments) {
    // The receiver arrives as a plain Object. The checked cast gives null for an unrelated class
    // and also accepts a class derived from the store.
    auto* store = dynamic_cast<Store*>(&self);
    if (!store) return Value::error(selector + " needs a mySingleSharedDataWithExtensions receiver");
    return body(*store, arguments);
  };
}

// The text argument of a one-argument selector; null when it is not a text.
const std::string* textArgument(const Arguments& arguments) { return arguments[0].asString(); }

}  // namespace

void publishAppGroupToRuntime() {
  foundation::ClassDefinition store{"mySingleSharedDataWithExtensions", "NSObject", {}, {}, {}};
  // "shared" answers with the same instance on each call, while "init" below makes a new one with
  // its own lock, started flag and defaults.
  store.classMethod("shared", [](const Arguments&) { return objectValue(Store::shared()); });
  store.classMethod("init", [](const Arguments&) { return objectValue(std::make_shared<Store>()); });

  store.instanceMethod("myAppGroupString", method("myAppGroupString", [](Store& self, const Arguments&) {
                         return Value(self.myAppGroupString);
                       }));
  store.instanceMethod("appGroupDefaults", method("appGroupDefaults", [](Store& self, const Arguments&) {
                         return objectValue(self.appGroupDefaults());
                       }));
  store.instanceMethod("setAppGroupDefaults:",
                       method("setAppGroupDefaults:", [](Store& self, const Arguments& arguments) {
                         // Three cases: an NSUserDefaults object is set; null also gives an empty
                         // pointer but passes the isNull check and clears the defaults; another
                         // value, such as a text, gives the error and leaves the current defaults
                         // in place.
                         auto defaults = arguments[0].as<foundation::NSUserDefaults>();
                         if (!defaults && !arguments[0].isNull())
                           return Value::error("setAppGroupDefaults: takes an NSUserDefaults object");
                         self.setAppGroupDefaults(std::move(defaults));
                         return Value();
                       }));

  store.instanceMethod("metodoInitAppGroup", method("metodoInitAppGroup", [](Store& self, const Arguments&) {
                         self.metodoInitAppGroup();
                         return Value();
                       }));
  // The selector is needed for the table entry, the receiver error and the argument error, so one
  // local keeps the three the same. The body captures it by copy because it runs after this
  // function has returned.
  const std::string append = "metodoSetLocalIdProcessatiInAppGroupWithStringaPassata:";
  store.instanceMethod(append, method(append, [append](Store& self, const Arguments& arguments) {
                         const std::string* identifier = textArgument(arguments);
                         if (!identifier) return Value::error(append + " takes a text");
                         self.metodoSetLocalIdProcessatiInAppGroupWithStringaPassata(*identifier);
                         return Value();
                       }));
  store.instanceMethod("metodoGetLocalIdInAppGroup",
                       method("metodoGetLocalIdInAppGroup",
                              [](Store& self, const Arguments&) { return Value(self.metodoGetLocalIdInAppGroup()); }));
  store.instanceMethod("metodoGetDataInAppGroup", method("metodoGetDataInAppGroup", [](Store& self, const Arguments&) {
                         return Value(self.metodoGetDataInAppGroup());
                       }));
  // Not a plain getter: when the group container is available, the call also tries to create
  // "MyDirectory" in it.
  store.instanceMethod("getDocumentsDirectory", method("getDocumentsDirectory", [](Store& self, const Arguments&) {
                         return Value(self.getDocumentsDirectory().absoluteString());
                       }));
  store.instanceMethod("metodoScriviDatiInDirectory",
                       method("metodoScriviDatiInDirectory", [](Store& self, const Arguments&) {
                         self.metodoScriviDatiInDirectory();
                         return Value();
                       }));
  const std::string writeImage = "metodoScriviImmagineInDirectoryWithImgPassata:";
  // The body makes no error text of its own, so unlike the append body it does not capture the
  // selector.
  store.instanceMethod(writeImage, method(writeImage, [](Store& self, const Arguments& arguments) {
                         self.metodoScriviImmagineInDirectoryWithImgPassata(imaging::imageFromValue(arguments[0]));
                         return Value();
                       }));
  store.instanceMethod("metodoLeggiDatiInDirectory",
                       method("metodoLeggiDatiInDirectory",
                              [](Store& self, const Arguments&) { return Value(self.metodoLeggiDatiInDirectory()); }));
  const std::string convert = "metodoConvertImageToStringWithImage:";
  // No argument error is raised here: an empty image goes on to the store, which logs it and
  // answers with an empty text.
  store.instanceMethod(convert, method(convert, [](Store& self, const Arguments& arguments) {
                         return Value(self.metodoConvertImageToStringWithImage(imaging::imageFromValue(arguments[0])));
                       }));
  const std::string load = "metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier:";
  store.instanceMethod(
      load, method(load, [load](Store& self, const Arguments& arguments) {
        const std::string* identifier = textArgument(arguments);
        if (!identifier) return Value::error(load + " takes a text");
        return imaging::toValue(self.metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier(*identifier));
      }));

  // The definition is moved away here, so further selectors have to be added above this line.
  foundation::Runtime::shared().defineClass(std::move(store));
}
