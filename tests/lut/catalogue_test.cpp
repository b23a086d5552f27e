// The catalogue of looks: its build order, the shuffled list and the weighted draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/FilterCatalogue.h"
#include "foundation/Log.h"
#include "foundation/Random.h"

namespace {

// The 54 distinct names, film0.png to film53.png, without the repeats found in the catalogue.
std::set<std::string> allLookNames() {
  std::set<std::string> names;
  for (int n = 0; n < 54; ++n) names.insert("film" + std::to_string(n) + ".png");
  return names;
}

TEST(FilterCatalogue, BuildOrderRepeatsTheFavouritesInPlace) {
  const std::vector<std::string> entries = lutfilter::catalogueEntries();
  // 54 looks plus two extra copies of each of the 8 favourites: 54 + 16 = 70.
  ASSERT_EQ(entries.size(), 70u);
  // Copies stand next to each other: film6.png fills places 6 to 8 and film7.png starts at 9.
  EXPECT_EQ((std::vector<std::string>(entries.begin(), entries.begin() + 10)),
            (std::vector<std::string>{"film0.png", "film1.png", "film2.png", "film3.png", "film4.png", "film5.png",
                                      "film6.png", "film6.png", "film6.png", "film7.png"}));
  EXPECT_EQ(entries.back(), "film53.png");
  std::map<std::string, int> copies;
  for (const auto& name : entries) ++copies[name];
  const std::set<std::string> favourites = {"film6.png",  "film7.png",  "film11.png", "film14.png",
                                            "film42.png", "film43.png", "film50.png", "film51.png"};
  ASSERT_EQ(copies.size(), 54u);
  for (const auto& [name, count] : copies) EXPECT_EQ(count, favourites.count(name) ? 3 : 1) << name;
}

TEST(FilterCatalogue, ShuffledListIsAPermutationOfTheSeventyAndLogsTheBuildOrder) {
  // A fixed seed makes the 200 shuffles repeatable, so the two flags checked after the loop don't
  // depend on luck.
  foundation::Random::shared().seed(11);
  std::vector<std::string> sorted = lutfilter::catalogueEntries();
  std::sort(sorted.begin(), sorted.end());
  bool repeatAmongFirstFour = false;
  bool orderChanged = false;
  for (int round = 0; round < 200; ++round) {
    // A new capture each round keeps the expected log at exactly one line.
    foundation::LogCapture capture;
    std::vector<std::string> shuffled = CIFilterLut::shared()->metodoShuffledFilterNames();
    ASSERT_EQ(shuffled.size(), 70u);
    orderChanged = orderChanged || shuffled != lutfilter::catalogueEntries();
    // The set drops repeats, so fewer than four members means that a look came up twice.
    const std::set<std::string> firstFour(shuffled.begin(), shuffled.begin() + 4);
    repeatAmongFirstFour = repeatAmongFirstFour || firstFour.size() < 4;
    std::sort(shuffled.begin(), shuffled.end());
    // Equal sorted lists prove that the shuffle neither lost, added nor swapped a name, copies
    // included.
    ASSERT_EQ(shuffled, sorted);
    // The logged list is the unshuffled build order, not the result handed back.
    ASSERT_EQ(capture.consoleLines(),
              (std::vector<std::string>{"ArrConNomi - " + foundation::describe(lutfilter::catalogueEntries())}));
  }
  EXPECT_TRUE(orderChanged);
  EXPECT_TRUE(repeatAmongFirstFour) << "a favourite look may stand twice among the first four";
}

TEST(FilterCatalogue, RandomNameFavoursTheWeightedLooksThreeToOne) {
  foundation::Random::shared().seed(2024);
  const std::set<std::string> names = allLookNames();
  std::map<std::string, int> draws;
  // 35000 draws over 70 entries give 500 per entry, so a favourite with three entries expects
  // 1500.
  const int total = 35000;
  foundation::LogCapture capture;
  for (int i = 0; i < total; ++i) {
    const std::string name = CIFilterLut::shared()->metodoRandomFilterName();
    ASSERT_TRUE(names.count(name)) << name;
    ++draws[name];
    if (i == 0) {
      // Only the first draw's log is examined: two lines, the second naming the very look that was
      // returned.
      const auto lines = capture.consoleLines();
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], "filtername selected " + name);
    }
    // Emptied after each draw, so the captured text doesn't pile up over 35000 rounds.
    capture.clear();
  }
  // Expected 1500 draws of film6.png and 500 of film5.png; the bounds are over 5 standard deviations.
  EXPECT_NEAR(draws["film6.png"], 1500, 200);
  EXPECT_NEAR(draws["film5.png"], 500, 115);
  const double ratio = static_cast<double>(draws["film6.png"]) / draws["film5.png"];
  // Tighter than the two ranges above, which alone would allow a ratio as low as 1300 / 615, about
  // 2.1.
  EXPECT_GT(ratio, 2.3);
  EXPECT_LT(ratio, 3.9);
}

}  // namespace
