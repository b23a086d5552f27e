/*
 * Checks that intents and responses survive being turned into archive text and back, and that
 * unsuitable archives are turned down. A test builds an object, takes its archivedData text,
 * parses that into an NSCoder through reread and hands the coder to a class's initWithCoder.
 * Failure shows at two separate stages: text that is no archive fails in fromArchivedData, while a
 * readable archive of the wrong class or shape gives a null object.
 */
#include <gtest/gtest.h>

#include "Intents/ConfigurationIntent.h"
#include "Intents/ConfigurationIntentResponse.h"
#include "Intents/FiltersConfigurationIntent.h"
#include "Intents/FiltersConfigurationIntentResponse.h"

namespace {

using foundation::NSNumber;
using foundation::Value;
using intents::NSCoder;

// The parse check is non-fatal because gtest's ASSERT macros can't be used in a function that
// returns a value. After a failed parse the caller goes on with an empty coder, and the test is
// already marked as failed.
NSCoder reread(const std::string& archive) {
  auto coder = NSCoder::fromArchivedData(archive);
  EXPECT_TRUE(coder.ok()) << archive;
  return coder.ok() ? *coder : NSCoder();
}

TEST(IntentArchiving, FiltersIntentRoundTripKeepsItsParameterAndKind) {
  for (Value stored : {Value(std::int64_t{4}), Value(2.5), Value(std::int64_t{-1})}) {
    auto intent = FiltersConfigurationIntent::init();
    intent->setValueForParameter("parameter", stored);
    auto decoded = FiltersConfigurationIntent::initWithCoder(reread(intent->archivedData()));
    ASSERT_NE(decoded, nullptr);
    // Comparing numbers alone would let an integer 4 come back as a floating 4.0, so the kind is
    // compared as well.
    EXPECT_EQ(decoded->valueForParameter("parameter").kind(), stored.kind());
    EXPECT_EQ(decoded->parameter()->doubleValue(), NSNumber::fromValue(stored)->doubleValue());
  }
}

TEST(IntentArchiving, IntentWithoutParameterStaysWithout) {
  auto decoded = FiltersConfigurationIntent::initWithCoder(reread(FiltersConfigurationIntent::init()->archivedData()));
  ASSERT_NE(decoded, nullptr);
  EXPECT_FALSE(decoded->parameter().has_value());
  EXPECT_NE(ConfigurationIntent::initWithCoder(reread(ConfigurationIntent::init()->archivedData())), nullptr);
}

TEST(IntentArchiving, BaseDecodingGivesNoneForArchivesThatHoldNoSuchIntent) {
  struct Case {
    const char* what;
    std::string archive;
  };
  std::string configuration = ConfigurationIntent::init()->archivedData();
  // Each archive here is a readable dictionary, so reread passes and the null must come from
  // initWithCoder. The third case has the right class name but lacks the parameters key.
  for (const Case& c :
       {Case{"another intent class", configuration}, Case{"empty archive", "{}"},
        Case{"no parameter storage", R"({"class":"FiltersConfigurationIntent"})"},
        Case{"parameters not a dictionary", R"({"class":"FiltersConfigurationIntent","parameters":[4]})"},
        Case{"a response", FiltersConfigurationIntentResponse::init()->archivedData()}}) {
    EXPECT_EQ(FiltersConfigurationIntent::initWithCoder(reread(c.archive)), nullptr) << c.what;
  }
}

TEST(IntentArchiving, MalformedArchiveTextIsAnError) {
  // "[1,2]" is valid JSON, yet it is refused because the top level has to be a dictionary.
  for (const char* text : {"", "not json", "[1,2]", "{\"class\":"})
    EXPECT_FALSE(NSCoder::fromArchivedData(text).ok()) << text;
}

TEST(IntentArchiving, ObjectParametersAreLeftOutNotMangled) {
  auto intent = FiltersConfigurationIntent::init();
  intent->setParameter(NSNumber::numberWithInteger(3));
  // An object value has no archived form. It must drop out alone, leaving the number beside it and
  // the rest of the archive readable.
  intent->setValueForParameter("picture", Value(std::make_shared<foundation::Object>()));
  auto decoded = FiltersConfigurationIntent::initWithCoder(reread(intent->archivedData()));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->parameter()->integerValue(), 3);
  EXPECT_TRUE(decoded->valueForParameter("picture").isNull());
}

TEST(ResponseArchiving, DecodingStartsFromCodeZeroAndKeepsTheActivity) {
  auto activity = std::make_shared<intents::NSUserActivity>("open-photo", Value::Dictionary{{"index", Value(2)}});
  auto response =
      FiltersConfigurationIntentResponse::initWithCode(FiltersConfigurationIntentResponseCode::failure, activity);
  auto decoded = FiltersConfigurationIntentResponse::initWithCoder(reread(response->archivedData()));
  ASSERT_NE(decoded, nullptr);
  // The response was archived with failure, so this shows that the code isn't restored, while the
  // activity is.
  EXPECT_EQ(decoded->code(), FiltersConfigurationIntentResponseCode::unspecified);
  ASSERT_NE(decoded->userActivity(), nullptr);
  EXPECT_EQ(decoded->userActivity()->activityType(), "open-photo");
  EXPECT_EQ(*decoded->userActivity()->userInfo().at("index").asInteger(), 2);

  auto bare = ConfigurationIntentResponse::initWithCoder(reread(ConfigurationIntentResponse::init()->archivedData()));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->userActivity(), nullptr);
  // Responses check the class name too: the filters response's archive is refused by the base
  // response class.
  EXPECT_EQ(ConfigurationIntentResponse::initWithCoder(reread(response->archivedData())), nullptr);
}

}  // namespace
