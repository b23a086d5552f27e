/*
 * Holds the table of widget families and the system version setting to their expected values. The
 * family tests only read the table: names in both directions, sizes and the accessory flag. The
 * version test changes a value shared by the whole process, so it expects the default on entry and
 * puts it back at the end.
 */
#include <gtest/gtest.h>

#include "widgets/Family.h"
#include "widgets/SystemVersion.h"

namespace {

using widgets::WidgetFamily;

TEST(Families, NamesRoundTripAndUnknownNamesFindNothing) {
  ASSERT_EQ(widgets::allFamilies().size(), 6u);
  for (const auto& entry : widgets::allFamilies()) {
    // Looking up both ways also catches two entries with the same name, since the lookup could
    // give back only one of their families.
    EXPECT_EQ(widgets::familyNamed(entry.name), entry.family) << entry.name;
    EXPECT_EQ(widgets::familyName(entry.family), entry.name);
    EXPECT_GT(entry.size.width, 0);
    EXPECT_GT(entry.size.height, 0);
  }
  // Names match exactly: a different case, a trailing space or a shortened form finds nothing, and
  // accessoryCircular is not among the six.
  for (const char* name : {"", "small", "SystemSmall", "systemSmall ", "accessoryCircular"})
    EXPECT_FALSE(widgets::familyNamed(name).has_value()) << name;
}

TEST(Families, SizesAreThoseOfThePhoneAndTabletTheHostStandsFor) {
  struct Case {
    WidgetFamily family;
    imaging::Size size;
  };
  for (Case c : {Case{WidgetFamily::systemSmall, {158, 158}}, Case{WidgetFamily::systemMedium, {338, 158}},
                 Case{WidgetFamily::systemLarge, {338, 354}}, Case{WidgetFamily::systemExtraLarge, {715, 338}},
                 Case{WidgetFamily::accessoryRectangular, {160, 72}}, Case{WidgetFamily::accessoryInline, {257, 26}}}) {
    EXPECT_EQ(widgets::metrics(c.family).size, c.size) << widgets::familyName(c.family);
  }
  EXPECT_TRUE(widgets::metrics(WidgetFamily::accessoryInline).accessory);
  EXPECT_FALSE(widgets::metrics(WidgetFamily::systemLarge).accessory);
  // A medium widget is as tall as a small one and as wide as a large one.
  EXPECT_EQ(widgets::metrics(WidgetFamily::systemMedium).size.height,
            widgets::metrics(WidgetFamily::systemSmall).size.height);
  EXPECT_EQ(widgets::metrics(WidgetFamily::systemMedium).size.width,
            widgets::metrics(WidgetFamily::systemLarge).size.width);
}

TEST(SystemVersion, DefaultsToSeventeenAndAnswersAtLeastQuestions) {
  // Holds only if nothing run earlier in this process left another version set.
  EXPECT_EQ(widgets::systemVersion(), 17);
  struct Case {
    int host;
    double asked;
    bool atLeast;
  };
  for (Case c : {Case{17, 17.0, true}, Case{17, 16.0, true}, Case{16, 17.0, false}, Case{16, 16.0, true},
                 Case{15, 16.0, false}, Case{18, 17.0, true}, Case{15, 15.0, true}}) {
    ASSERT_TRUE(widgets::setSystemVersion(c.host).ok());
    EXPECT_EQ(widgets::systemVersionAtLeast(c.asked), c.atLeast) << c.host << " >= " << c.asked;
  }
  ASSERT_TRUE(widgets::setSystemVersion(16).ok());
  // 15 is accepted in the table above and 14 is refused, so the version stays at the 16 set just
  // before.
  EXPECT_FALSE(widgets::setSystemVersion(14).ok());
  EXPECT_EQ(widgets::systemVersion(), 16);  // a refused version changes nothing
  ASSERT_TRUE(widgets::setSystemVersion(widgets::kDefaultSystemVersion).ok());
}

}  // namespace
