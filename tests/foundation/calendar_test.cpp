/*
 * Checks calendar arithmetic and date parsing in several time zones. The fixture switches the
 * process's zone through TZ, and each table row sets its zone before it parses or computes,
 * because texts without an offset are read as local time. Results are compared as seconds since
 * 1970, so two times that merely look alike on a local clock do not pass as equal.
 */
#include "foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "foundation/Date.h"

using foundation::Calendar;
using foundation::CalendarComponent;
using foundation::Date;

namespace {

// The zone belongs to the whole process. tzset makes the C library take up the changed TZ, and the
// teardown leaves UTC behind whichever zone a test ended in.
class CalendarInZone : public ::testing::Test {
 protected:
  void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void TearDown() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // Reads a text in the zone now set, so useZone must come first unless the text names its own
  // offset. A bad text is recorded as a failure and the default date returned, since ASSERT cannot
  // be used in a function that returns a value.
  static Date at(const char* text) {
    auto date = Date::parse(text);
    EXPECT_TRUE(date.has_value()) << text;
    return date.value_or(Date{});
  }
};

// Start and expected are both read in `zone`; expectedHour is the local hour of the moved date.
struct AddCase {
  const char* zone;
  const char* start;
  CalendarComponent component;
  int value;
  const char* expected;  // local time
  int expectedHour;
};

TEST_F(CalendarInZone, AddingCarriesIntoLargerComponents) {
  const AddCase cases[] = {
      {"UTC", "2026-12-18T23:50", CalendarComponent::minute, 35, "2026-12-19T00:25", 0},
      {"UTC", "2026-12-18T23:40", CalendarComponent::minute, 32, "2026-12-19T00:12", 0},
      {"UTC", "2026-01-31T23:30", CalendarComponent::minute, 35, "2026-02-01T00:05", 0},
      {"UTC", "2026-12-31T23:59", CalendarComponent::minute, 14, "2027-01-01T00:13", 0},
      {"UTC", "2028-02-28T22:00", CalendarComponent::hour, 3, "2028-02-29T01:00", 1},
      {"UTC", "2026-01-31T10:00", CalendarComponent::day, 1, "2026-02-01T10:00", 10},
      {"Europe/Rome", "2026-12-18T23:50", CalendarComponent::minute, 35, "2026-12-19T00:25", 0},
      // Across the spring-forward night 35 minutes are still 35 elapsed minutes.
      {"Europe/Rome", "2026-03-29T01:50", CalendarComponent::minute, 35, "2026-03-29T03:25", 3},
  };
  for (const AddCase& c : cases) {
    useZone(c.zone);
    // In the Rome spring row 01:50 is 00:50 UTC; 35 minutes later it is 01:25 UTC, which local
    // clocks, now two hours ahead, show as 03:25.
    auto moved = Calendar::current().adding(c.component, c.value, at(c.start));
    ASSERT_TRUE(moved) << c.start;
    EXPECT_EQ(moved->secondsSince1970, at(c.expected).secondsSince1970) << c.zone << " " << c.start;
    EXPECT_EQ(Calendar::current().hour(*moved), c.expectedHour) << c.start;
  }
}

TEST_F(CalendarInZone, HourFollowsTheLocalZone) {
  useZone("UTC");
  // The Z fixes the instant, so the same date can be asked for its hour in three zones: 10:30 UTC
  // is 11:30 in Rome and 05:30 in New York.
  Date instant = at("2026-12-18T10:30Z");
  EXPECT_EQ(Calendar::current().hour(instant), 10);
  useZone("Europe/Rome");
  EXPECT_EQ(Calendar::current().hour(instant), 11);
  useZone("America/New_York");
  EXPECT_EQ(Calendar::current().hour(instant), 5);
}

// Midnight in the local zone, also on the days the clocks change, and the next one from a
// midnight itself.
TEST_F(CalendarInZone, TheNextDayStartsAtLocalMidnight) {
  // Both numbers are seconds since 1970. The October row spans 90000 seconds, 25 hours; the March
  // row starts an hour into its day and has 22 of 23 hours left, 79200 seconds.
  const struct {
    const char* zone;
    double date, midnight;
  } cases[] = {
      {"UTC", 1797600000, 1797638400},                 // 2026-12-18 13:20 -> 12-19 00:00
      {"UTC", 1797600000.75, 1797638400},              // a fraction of a second changes nothing
      {"UTC", 1797638400, 1797724800},                 // at midnight: the next one
      {"UTC", 1797638399.5, 1797638400},               // half a second before it
      {"Europe/Rome", 1797600000, 1797634800},         // 14:20 in Rome -> 23:00 UTC
      {"Europe/Rome", 1774738800 + 3600, 1774821600},  // 2026-03-29 01:00, a day of 23 hours
      {"Europe/Rome", 1792879200, 1792969200},         // 2026-10-25 00:00, a day of 25 hours
      {"America/New_York", 1797600000, 1797656400},    // 08:20 in New York -> 05:00 UTC
  };
  for (const auto& c : cases) {
    useZone(c.zone);
    auto midnight = Calendar::current().startOfNextDay(Date{c.date});
    ASSERT_TRUE(midnight) << c.zone << " " << c.date;
    EXPECT_EQ(midnight->secondsSince1970, c.midnight) << c.zone << " " << c.date;
  }
}

// Infinity and NaN have no calendar fields and cannot be converted to whole seconds, so each
// operation gives nothing.
TEST_F(CalendarInZone, NonFiniteDatesHaveNoHour) {
  EXPECT_FALSE(Calendar::current().hour(Date{std::numeric_limits<double>::infinity()}));
  EXPECT_FALSE(Calendar::current().adding(CalendarComponent::minute, 1, Date{std::nan("")}));
  EXPECT_FALSE(Calendar::current().startOfNextDay(Date{std::nan("")}));
}

TEST_F(CalendarInZone, ParsesWhatPeopleTypeAndRefusesTheRest) {
  useZone("UTC");
  EXPECT_EQ(at("2026-12-18T11:30").description(), "2026-12-18 11:30:00 +0000");
  EXPECT_EQ(at("2026-12-18 11:30:05").description(), "2026-12-18 11:30:05 +0000");
  EXPECT_EQ(at("2026-12-18T11:30+01:00").description(), "2026-12-18 10:30:00 +0000");
  EXPECT_EQ(at("@0").description(), "1970-01-01 00:00:00 +0000");
  EXPECT_EQ(at("@253402300799").description(), "9999-12-31 23:59:59 +0000");
  // The first second of year 1 in UTC, the lowest instant accepted. In the list below, midnight of
  // that day at +01:00 is refused because it is 23:00 UTC in year 0.
  EXPECT_TRUE(Date::parse("@-62135596800"));
  // Instants beyond the years 1 to 9999 have no whole second to show and are refused.
  for (const char* bad :
       {"", "tomorrow", "2026-13-01T00:00", "2026-12-18T25:00", "11:75", "2026-12-18", "@", "@1e300", "@2e43", "@-1e20",
        "@253402300800", "@nan", "@inf", "0000-12-31T23:00Z", "0001-01-01T00:00+01:00"})
    EXPECT_FALSE(Date::parse(bad)) << bad;
}

}  // namespace
