// The defaults-suite operations of the store, on a real suite in a temporary home. Each case
// uses its own instance ("init"), so each starts unopened on a fresh suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "app_group_name.h"
#include "defaults/TempHome.h"
#include "foundation/Log.h"

using foundation::LogCapture;
using foundation::LogChannel;
using foundation::NSUserDefaults;
using foundation::Value;
using Strings = std::vector<std::string>;

namespace {

using appgrouptest::kGroup;

class AppGroupStore : public ::testing::Test {
 protected:
  TempHome home;
  std::shared_ptr<mySingleSharedDataWithExtensions> store = std::make_shared<mySingleSharedDataWithExtensions>();
  LogCapture log;

  // The containing app: another connection to the same suite.
  std::shared_ptr<NSUserDefaults> app() {
    auto suite = NSUserDefaults::initWithSuiteName(kGroup);
    EXPECT_TRUE(suite);
    return suite;
  }
};

TEST_F(AppGroupStore, StartsOnTheStandardDefaultsAndOpensTheSuiteOnce) {
  EXPECT_EQ(store->myAppGroupString, kGroup);
  EXPECT_FALSE(store->myBoolIsStarted());
  EXPECT_EQ(store->appGroupDefaults(), NSUserDefaults::standardUserDefaults());

  store->metodoInitAppGroup();
  EXPECT_TRUE(store->myBoolIsStarted());
  auto suite = store->appGroupDefaults();
  ASSERT_TRUE(suite);
  EXPECT_EQ(suite->suiteName(), kGroup);

  // A second init keeps the same suite object but checks the key again: removed by the app
  // meanwhile, it is seeded anew.
  ASSERT_TRUE(app()->removeObjectForKey("localIdSaved").ok());
  store->metodoInitAppGroup();
  EXPECT_EQ(store->appGroupDefaults(), suite);
  EXPECT_EQ(log.count(LogChannel::console, "set value"), 2u);
  EXPECT_EQ(app()->valueForKey("localIdSaved").toJson(), Value(Strings{""}).toJson());
}

TEST_F(AppGroupStore, FreshSuiteIsSeededOnceWithOneEmptyIdentifier) {
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), Strings{""});
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), Strings{""});
  EXPECT_EQ(log.consoleLines(), (Strings{"set value", "get localIdSaved", "GET localID da group:\n [\"\"]",
                                         "get localIdSaved", "GET localID da group:\n [\"\"]"}));
}

TEST_F(AppGroupStore, AppendsKeepDuplicatesInOrderAndLogTheList) {
  store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("A");
  store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("A");
  EXPECT_EQ(log.consoleLines(), (Strings{"set value", "SET localID da group:\n [\"\", \"A\"]",
                                         "SET localID da group:\n [\"\", \"A\", \"A\"]"}));
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), (Strings{"", "A", "A"}));
  // The list is in the suite, where the containing app reads it.
  EXPECT_EQ(app()->valueForKey("localIdSaved").toJson(), Value(Strings{"", "A", "A"}).toJson());
}

TEST_F(AppGroupStore, GroupTextFromTheContainingApp) {
  const struct {
    const char* name;
    Value stored;  // null: absent
    std::string expected;
  } cases[] = {
      {"absent", Value(), "String App Group NIl"},
      {"empty", Value(""), ""},
      {"text", Value("sfondo"), "sfondo"},
      {"not a text", Value(42), "String App Group NIl"},
  };
  store->metodoInitAppGroup();  // seeds, and logs that
  for (const auto& c : cases) {
    ASSERT_TRUE(app()->setObject(c.stored, "keyGroup").ok());
    log.clear();
    EXPECT_EQ(store->metodoGetDataInAppGroup(), c.expected) << c.name;
    // Nothing reaches the console for a missing or present value; a wrong type is a diagnostic.
    EXPECT_EQ(log.consoleLines(), Strings{}) << c.name;
    EXPECT_EQ(log.diagnostics().size(), c.stored.asInteger() ? 1u : 0u) << c.name;
  }
}

TEST_F(AppGroupStore, WrongTypedListsFallBackWithoutStopping) {
  // A value of any type counts as present: nothing is seeded over it.
  ASSERT_TRUE(app()->setObject(Value("not a list"), "localIdSaved").ok());
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), Strings{});
  EXPECT_EQ(log.count(LogChannel::console, "set value"), 0u);
  EXPECT_EQ(app()->stringForKey("localIdSaved"), std::optional<std::string>("not a list"));

  // Appending replaces it with a list.
  store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("B");
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), Strings{"B"});

  // Elements that are not strings are skipped when read, and kept in the suite.
  ASSERT_TRUE(app()->setObject(Value(Value::Array{Value(""), Value(7), Value("C")}), "localIdSaved").ok());
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), (Strings{"", "C"}));
  store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("D");
  EXPECT_EQ(app()->arrayForKey("localIdSaved")->size(), 4u);
  EXPECT_FALSE(log.diagnostics().empty());
}

TEST_F(AppGroupStore, UnreadableSuiteLeavesTheProcessOnItsOwnDefaults) {
  auto file = NSUserDefaults::suiteFile(kGroup);
  ASSERT_TRUE(file);
  TempHome::write(*file, std::string(2048, '\x01'));
  EXPECT_EQ(store->metodoGetDataInAppGroup(), "String App Group NIl");
  EXPECT_EQ(store->appGroupDefaults(), NSUserDefaults::standardUserDefaults());
  EXPECT_TRUE(store->myBoolIsStarted());
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup().front(), "");
  EXPECT_FALSE(log.diagnostics().empty());
  EXPECT_EQ(TempHome::read(*file), std::string(2048, '\x01'));
}

TEST_F(AppGroupStore, NoDefaultsObjectGivesTheFallbacks) {
  store->metodoInitAppGroup();
  store->setAppGroupDefaults(nullptr);
  EXPECT_EQ(store->metodoGetDataInAppGroup(), "String App Group NIl");
  EXPECT_EQ(store->metodoGetLocalIdInAppGroup(), Strings{});
  store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("E");
  EXPECT_EQ(app()->arrayForKey("localIdSaved")->size(), 1u);
}

}  // namespace

namespace {

// The widget host may draw entries on several threads at once; the first operations then
// race to open the suite.
TEST_F(AppGroupStore, ConcurrentFirstUseOpensOneSuiteAndLosesNothing) {
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      store->metodoGetDataInAppGroup();
      store->metodoSetLocalIdProcessatiInAppGroupWithStringaPassata("T" + std::to_string(t));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(log.count(LogChannel::console, "set value"), 1u);
  auto list = store->metodoGetLocalIdInAppGroup();
  ASSERT_EQ(list.size(), kThreads + 1u);
  std::sort(list.begin(), list.end());
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(list[t + 1], "T" + std::to_string(t));
}

}  // namespace
