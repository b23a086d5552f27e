/*
 * Pins down the conversion between raw integers and response codes, and the use of codes as keys
 * in hashed sets. Both code types go through the same tests.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Intents/ConfigurationIntentResponse.h"
#include "Intents/FiltersConfigurationIntentResponse.h"

namespace {

template <class Code>
struct CodeCase : ::testing::Test {};
using CodeTypes = ::testing::Types<ConfigurationIntentResponseCode, FiltersConfigurationIntentResponseCode>;
TYPED_TEST_SUITE(CodeCase, CodeTypes);

TYPED_TEST(CodeCase, RawValuesZeroToSixGiveCodesOthersGiveNothing) {
  struct Case {
    std::int64_t raw;
    bool exists;
  };
  // Covers both ends of the range and their outer neighbours. The 64-bit extremes would expose a
  // lookup that narrows the number before checking it.
  for (Case c : {Case{-1, false}, Case{0, true}, Case{3, true}, Case{6, true}, Case{7, false}, Case{INT64_MIN, false},
                 Case{INT64_MAX, false}}) {
    auto code = responseCodeFromRawValue<TypeParam>(c.raw);
    EXPECT_EQ(code.has_value(), c.exists) << "raw " << c.raw;
    if (code) {
      EXPECT_EQ(rawValue(*code), c.raw);
    }
  }
}

TYPED_TEST(CodeCase, EqualityAndHashingFollowTheRawValue) {
  std::unordered_set<TypeParam> seen;
  for (std::int64_t raw = 0; raw <= 6; ++raw) seen.insert(*responseCodeFromRawValue<TypeParam>(raw));
  // Inserting 5 a second time must leave seven members, which needs equal codes to hash alike.
  seen.insert(*responseCodeFromRawValue<TypeParam>(5));
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(*responseCodeFromRawValue<TypeParam>(4), *responseCodeFromRawValue<TypeParam>(4));
  EXPECT_NE(*responseCodeFromRawValue<TypeParam>(4), *responseCodeFromRawValue<TypeParam>(5));
}

}  // namespace
