/*
 * Exercises intents and responses directly in memory, without archives or the runtime. The
 * response checks are written once and run for both response classes, whose codes are reached
 * through their raw values. The intent checks write and read one parameter by two routes, the
 * typed accessor and the named storage, which must stay in agreement.
 */
#include <gtest/gtest.h>

#include "Intents/ConfigurationIntent.h"
#include "Intents/ConfigurationIntentResponse.h"
#include "Intents/FiltersConfigurationIntent.h"
#include "Intents/FiltersConfigurationIntentResponse.h"

namespace {

using foundation::NSNumber;
using foundation::Value;

// Empty fixture: gtest instantiates each typed test once per entry in ResponseTypes and supplies
// the class as TypeParam. A further response class only needs adding to that list.
template <class Response>
struct ResponseCase : ::testing::Test {};
using ResponseTypes = ::testing::Types<ConfigurationIntentResponse, FiltersConfigurationIntentResponse>;
TYPED_TEST_SUITE(ResponseCase, ResponseTypes);

TYPED_TEST(ResponseCase, InitGivesCodeZeroAndNoActivity) {
  auto response = TypeParam::init();
  EXPECT_EQ(rawValue(response->code()), 0);
  EXPECT_EQ(response->userActivity(), nullptr);
}

TYPED_TEST(ResponseCase, InitWithCodeSetsCodeThenActivity) {
  using Code = decltype(TypeParam::init()->code());
  // The lookup returns an optional; dereferencing it is valid because 5 lies within the accepted
  // range 0 to 6.
  auto bare = TypeParam::initWithCode(*responseCodeFromRawValue<Code>(5), nullptr);
  EXPECT_EQ(rawValue(bare->code()), 5);
  EXPECT_EQ(bare->userActivity(), nullptr);

  auto activity = std::make_shared<intents::NSUserActivity>("open", Value::Dictionary{{"id", Value("ABC")}});
  auto withActivity = TypeParam::initWithCode(*responseCodeFromRawValue<Code>(6), activity);
  EXPECT_EQ(rawValue(withActivity->code()), 6);
  EXPECT_EQ(withActivity->userActivity(), activity);

  withActivity->setCode(*responseCodeFromRawValue<Code>(2));
  EXPECT_EQ(rawValue(withActivity->code()), 2);
}

TEST(FiltersConfigurationIntent, InitHasNoParameter) {
  auto intent = FiltersConfigurationIntent::init();
  EXPECT_FALSE(intent->parameter().has_value());
  EXPECT_TRUE(intent->parameters().empty());
}

TEST(FiltersConfigurationIntent, ParameterLivesInTheBaseStorage) {
  auto intent = FiltersConfigurationIntent::init();
  intent->setParameter(NSNumber::numberWithInteger(4));
  // Falls back to -1 when no integer is stored, so a failure is reported instead of an empty
  // optional being dereferenced.
  EXPECT_EQ(
      intent->valueForParameter("parameter").asInteger() ? *intent->valueForParameter("parameter").asInteger() : -1, 4);

  // Written through the base storage (as the edit sheet and the host do), read as the number.
  intent->setValueForParameter("parameter", Value(2.9));
  ASSERT_TRUE(intent->parameter().has_value());
  // integerValue cuts off the fraction: 2.9 gives 2, not 3.
  EXPECT_EQ(intent->parameter()->integerValue(), 2);

  // Something that is not a number reads as nothing rather than as a made-up count.
  intent->setValueForParameter("parameter", Value("three"));
  EXPECT_FALSE(intent->parameter().has_value());

  // Clearing must remove the entry itself. The unreadable text "three" already made parameter()
  // empty, so only the check on parameters() proves the removal.
  intent->setParameter(std::nullopt);
  EXPECT_FALSE(intent->parameter().has_value());
  EXPECT_TRUE(intent->parameters().empty());
}

TEST(ConfigurationIntent, DeclaresNoParametersWhileFiltersDeclaresItsOne) {
  EXPECT_TRUE(ConfigurationIntent::init()->parameterDeclarations().empty());
  auto declared = FiltersConfigurationIntent::init()->parameterDeclarations();
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_EQ(declared[0].name, "parameter");
}

}  // namespace
