// The store as the containing app reaches it: through the object runtime, by selector.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AppGroup/Publish.h"
#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "defaults/TempHome.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"

using foundation::Runtime;
using foundation::Value;

namespace {

const char* kClass = "mySingleSharedDataWithExtensions";

TEST(AppGroupRuntime, EverySelectorIsPublished) {
  // Each test publishes for itself and so can run alone. When both run in one process the class is
  // published twice, which has to work.
  publishAppGroupToRuntime();
  auto definition = Runtime::shared().findClass(kClass);
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->superclass, "NSObject");
  for (const char* selector : {"shared", "init"}) EXPECT_TRUE(definition->classMethods.count(selector)) << selector;
  // A trailing colon is part of the selector and marks an argument; a name looked up without it
  // would not be found.
  for (const char* selector :
       {"myAppGroupString", "appGroupDefaults", "setAppGroupDefaults:", "metodoInitAppGroup",
        "metodoSetLocalIdProcessatiInAppGroupWithStringaPassata:", "metodoGetLocalIdInAppGroup",
        "metodoGetDataInAppGroup", "getDocumentsDirectory", "metodoScriviDatiInDirectory",
        "metodoScriviImmagineInDirectoryWithImgPassata:", "metodoLeggiDatiInDirectory",
        "metodoConvertImageToStringWithImage:", "metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier:"})
    EXPECT_TRUE(definition->instanceMethods.count(selector)) << selector;
  // The group string can be read through the runtime but not replaced.
  EXPECT_FALSE(definition->instanceMethods.count("setMyAppGroupString:"));
}

TEST(AppGroupRuntime, CallsReachTheStore) {
  TempHome home;
  foundation::LogCapture log;
  publishAppGroupToRuntime();
  Runtime& runtime = Runtime::shared();

  Value shared = runtime.callClass(kClass, "shared");
  // Repeated calls must give one and the same object, and it must be the instance that C++ callers
  // get from shared(), not a copy.
  EXPECT_EQ(shared.asObject(), runtime.callClass(kClass, "shared").asObject());
  EXPECT_EQ(shared.asObject().get(), mySingleSharedDataWithExtensions::shared().get());

  Value store = runtime.callClass(kClass, "init");
  ASSERT_TRUE(store.asObject());
  EXPECT_NE(store.asObject(), shared.asObject());
  EXPECT_EQ(*runtime.call(store, "myAppGroupString").asString(), "group.com.velora.extension");
  // Has to come before the append below: a new store starts on the standard defaults, and the
  // append moves it to the group's suite.
  EXPECT_EQ(runtime.call(store, "appGroupDefaults").as<foundation::NSUserDefaults>(),
            foundation::NSUserDefaults::standardUserDefaults());

  // A method without a result gives a null value, which is distinct from the error value checked
  // further down.
  EXPECT_TRUE(runtime.call(store, "metodoSetLocalIdProcessatiInAppGroupWithStringaPassata:", {Value("ID1")}).isNull());
  EXPECT_EQ(runtime.call(store, "metodoGetLocalIdInAppGroup").toJson(),
            Value(std::vector<std::string>{"", "ID1"}).toJson());
  EXPECT_EQ(*runtime.call(store, "metodoGetDataInAppGroup").asString(), "String App Group NIl");
  EXPECT_EQ(*runtime.call(store, "getDocumentsDirectory").asString(),
            "file://" + home.container("group.com.velora.extension").string() + "/");
  runtime.call(store, "metodoScriviDatiInDirectory");
  EXPECT_EQ(*runtime.call(store, "metodoLeggiDatiInDirectory").asString(), "TESTO");
  // A null value stands for a missing image and gives empty text, as nullptr does in a direct
  // call.
  EXPECT_EQ(*runtime.call(store, "metodoConvertImageToStringWithImage:", {Value()}).asString(), "");
  EXPECT_TRUE(imaging::imageFromValue(
                  runtime.call(store, "metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier:", {Value("none")}))
                  ->isEmpty());

  // Arguments of the wrong kind are errors, never crashes.
  EXPECT_TRUE(runtime.call(store, "metodoSetLocalIdProcessatiInAppGroupWithStringaPassata:", {Value(3)}).isError());
  EXPECT_TRUE(runtime.call(store, "setAppGroupDefaults:", {Value("x")}).isError());
  // Taken before the setter replaces it, so that the last check can show which suite the append
  // had selected.
  auto suite = runtime.call(store, "appGroupDefaults");
  EXPECT_TRUE(
      runtime
          .call(
              store, "setAppGroupDefaults:",
              {Value(std::static_pointer_cast<foundation::Object>(foundation::NSUserDefaults::standardUserDefaults()))})
          .isNull());
  // Both sides are compared as pointers to the base class Object, the form in which the runtime
  // hands objects over.
  EXPECT_EQ(runtime.call(store, "appGroupDefaults").asObject(),
            std::static_pointer_cast<foundation::Object>(foundation::NSUserDefaults::standardUserDefaults()));
  EXPECT_EQ(suite.as<foundation::NSUserDefaults>()->suiteName(), "group.com.velora.extension");
}

}  // namespace
