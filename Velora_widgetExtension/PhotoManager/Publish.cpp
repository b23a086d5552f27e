/*
 * Exposes the photo manager to the runtime under string method names. Each handler converts
 * between the runtime's generic values and C++ types, checks the receiver and argument types, and
 * forwards to the manager or its stored dictionary. A mismatch comes back as an error value
 * instead of an exception. The whole definition is assembled first and then registered in one
 * call.
 */
#include "PhotoManager/Publish.h"

#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "foundation/Runtime.h"

namespace {

using foundation::Arguments;
using foundation::Object;
using foundation::Value;

// The cast to the base keeps shared ownership, so the value holds the manager alive along with
// other owners.
Value managerValue(const std::shared_ptr<mySinglePhotoManagerWidget>& manager) {
  return Value(std::static_pointer_cast<Object>(manager));
}

}  // namespace

void publishPhotoManagerToRuntime() {
  foundation::ClassDefinition manager{"mySinglePhotoManagerWidget", "NSObject", {}, {}, {}};
  manager.classMethod("shared", [](const Arguments&) { return managerValue(mySinglePhotoManagerWidget::shared()); });
  // Each call makes a separate manager with its own busy flags and results, unlike "shared".
  manager.classMethod("init",
                      [](const Arguments&) { return managerValue(std::make_shared<mySinglePhotoManagerWidget>()); });
  manager.instanceMethod("myDictURLParsato", [](Object& self, const Arguments&) {
    auto* photoManager = dynamic_cast<mySinglePhotoManagerWidget*>(&self);
    if (!photoManager) return Value::error("myDictURLParsato: not a mySinglePhotoManagerWidget");
    return Value(photoManager->myDictURLParsato);
  });
  manager.instanceMethod("setMyDictURLParsato:", [](Object& self, const Arguments& arguments) {
    // A pointer dynamic_cast gives null for a receiver of another class, so both pointers are
    // tested before either is used.
    auto* photoManager = dynamic_cast<mySinglePhotoManagerWidget*>(&self);
    const Value::Dictionary* dictionary = arguments[0].asDictionary();
    if (!photoManager || !dictionary) return Value::error("setMyDictURLParsato: takes a dictionary of strings");
    // The strings are gathered in a local map first, so one value of the wrong type returns an
    // error and leaves the stored dictionary unchanged.
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : *dictionary) {
      const std::string* text = value.asString();
      if (!text) return Value::error("setMyDictURLParsato: the value of \"" + key + "\" is not a string");
      texts[key] = *text;
    }
    photoManager->myDictURLParsato = std::move(texts);
    return Value();
  });
  manager.instanceMethod("metodoPulisciURLWithStringaURL:", [](Object& self, const Arguments& arguments) {
    auto* photoManager = dynamic_cast<mySinglePhotoManagerWidget*>(&self);
    const std::string* url = arguments[0].asString();
    if (!photoManager || !url) return Value::error("metodoPulisciURLWithStringaURL: takes a string");
    return Value(photoManager->metodoPulisciURL(*url));
  });
  foundation::Runtime::shared().defineClass(std::move(manager));
}
