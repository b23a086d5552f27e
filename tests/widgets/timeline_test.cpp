/*
 * Checks the timeline value types by themselves, without a provider or a widget: reading an
 * entry's relevance, comparing reload policies and turning a timeline into text.
 */
#include "widgets/Timeline.h"

#include <gtest/gtest.h>

namespace {

using foundation::Date;
using widgets::TimelineEntryRelevance;
using widgets::TimelineReloadPolicy;

struct DateOnly {
  Date date;
};
struct WithRelevance {
  Date date;
  std::optional<TimelineEntryRelevance> relevance;
};

TEST(TimelineEntry, RelevanceIsReadWhereTheEntryHasOne) {
  // DateOnly has no `relevance` member at all, yet the call must compile and give an empty result,
  // the same as for a member that is empty.
  EXPECT_FALSE(widgets::relevanceOf(DateOnly{Date{5}}).has_value());
  EXPECT_FALSE(widgets::relevanceOf(WithRelevance{Date{5}, std::nullopt}).has_value());
  auto relevance = widgets::relevanceOf(WithRelevance{Date{5}, TimelineEntryRelevance{110.0f, 0}});
  ASSERT_TRUE(relevance.has_value());
  EXPECT_EQ(relevance->score, 110.0f);
  EXPECT_EQ(relevance->duration, 0);
}

TEST(Timeline, PoliciesCompareByKindAndDate) {
  EXPECT_EQ(TimelineReloadPolicy::after(Date{100}), TimelineReloadPolicy::after(Date{100}));
  EXPECT_NE(TimelineReloadPolicy::after(Date{100}), TimelineReloadPolicy::after(Date{101}));
  // Date 0 makes this a strict check: the kind has to count, even if a policy without a date held
  // a zero one.
  EXPECT_NE(TimelineReloadPolicy::after(Date{0}), TimelineReloadPolicy::atEnd());
  EXPECT_EQ(TimelineReloadPolicy::atEnd().description(), "atEnd");
  // The expected text is built from `Date::description`, so the test does not depend on how dates
  // are written.
  EXPECT_EQ(TimelineReloadPolicy::after(Date{0}).description(), "after(" + Date{0}.description() + ")");
}

TEST(Timeline, TextFormNamesEveryEntryAndThePolicy) {
  // One entry with a relevance and one without, so the text form has to cope with both.
  widgets::Timeline<WithRelevance> timeline(
      {WithRelevance{Date{0}, TimelineEntryRelevance{110, 0}}, WithRelevance{Date{60}, {}}},
      TimelineReloadPolicy::after(Date{2100}));
  std::string text = widgets::describe(timeline);
  EXPECT_NE(text.find(Date{0}.description()), std::string::npos) << text;
  EXPECT_NE(text.find(Date{60}.description()), std::string::npos) << text;
  EXPECT_NE(text.find("score: 110"), std::string::npos) << text;
  EXPECT_NE(text.find("policy: after(" + Date{2100}.description() + ")"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);  // one log line
}

}  // namespace
