// The main widget's provider on real fixture libraries: placeholder, snapshot, timeline, the
// reload date, the first-refresh relevance and the fatal stop for an unknown status.
#include "MainWidget/Provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "imaging/ImageNamed.h"
#include "lut_names.h"
#include "mainwidget_fixtures.h"
#include "photos/PHPhotoLibrary.h"

namespace {

using mwfix::FixturePhoto;

const widgets::Context kContext{};

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mwfix::useWidgetBundle();
    // Tests that set no time of their own run at 9:00, which is why expected dates and the
    // relevance of 90 below can be written as constants.
    foundation::Clock::set(mwfix::localTime(9, 0));
  }
  void TearDown() override { foundation::Clock::useSystem(); }

  // The extension's console lines stay out of the test output.
  foundation::LogCapture quiet_;

  // Deliveries are collected in a vector so that a missing or repeated completion call is
  // reported. The count is read as soon as getSnapshot returns, so the completion must have run by
  // then. With no delivery the caller gets a default entry.
  static SimpleEntry snapshot(const std::shared_ptr<ConfigurationIntent>& intent) {
    std::vector<SimpleEntry> delivered;
    Provider().getSnapshot(intent, kContext, [&](SimpleEntry entry) { delivered.push_back(std::move(entry)); });
    EXPECT_EQ(delivered.size(), 1u);
    return delivered.empty() ? SimpleEntry{} : delivered.front();
  }

  static widgets::Timeline<SimpleEntry> timeline(const std::shared_ptr<ConfigurationIntent>& intent) {
    std::vector<widgets::Timeline<SimpleEntry>> delivered;
    Provider().getTimeline(intent, kContext,
                           [&](widgets::Timeline<SimpleEntry> t) { delivered.push_back(std::move(t)); });
    EXPECT_EQ(delivered.size(), 1u);
    // Timeline is given explicit arguments here, with no entries, so a caller that checks the
    // entry count fails there rather than on the contents.
    if (delivered.empty()) return widgets::Timeline<SimpleEntry>({}, widgets::TimelineReloadPolicy::atEnd());
    return delivered.front();
  }
};

// The entry must have been made under a set clock, since its date is compared for equality with
// the current time. With a null `hostIntent` the inequality below adds nothing to the null check
// before it. A failed ASSERT leaves this helper, not the calling test.
void expectPlaceholder(const SimpleEntry& entry, const std::shared_ptr<ConfigurationIntent>& hostIntent) {
  EXPECT_EQ(entry.date, foundation::Clock::now());
  EXPECT_EQ(entry.localIdentifier, "00");
  EXPECT_EQ(entry.filterName, "");
  EXPECT_EQ(entry.title, "");
  EXPECT_EQ(entry.body, "");
  EXPECT_TRUE(entry.isBodyVisibile);
  EXPECT_TRUE(entry.myBoolAutorizzazione);
  EXPECT_FALSE(entry.relevance.has_value());
  ASSERT_NE(entry.configuration, nullptr);
  EXPECT_NE(entry.configuration, hostIntent) << "placeholders carry a new default intent";
  // The bundle's placeholder picture, not a photo of the library.
  auto expected = imaging::imageNamed("placeholder");
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(entry.image, nullptr);
  EXPECT_FALSE(entry.image->isEmpty());
  // The pixel bytes are compared rather than the image pointers, so a separately loaded copy of
  // the same picture also passes.
  EXPECT_EQ(entry.image->pixels()->bytes, expected->pixels()->bytes);
}

struct LibraryState {
  const char* name;
  std::vector<FixturePhoto> photos;
  int status;
  // When true, the library is set up with useNoLibrary() and the row's photos and status are
  // ignored.
  bool folderWithoutLibrary;
};

const LibraryState kLibraryStates[] = {
    {"no library at all", {}, 0, true},
    {"empty, authorized", {}, 3, false},
    {"photos, denied", {{320, 240}}, 2, false},
    {"photos, authorized", {{3200, 2400}, {640, 480}}, 3, false},
};

TEST_F(ProviderTest, PlaceholderIsTheSameWhateverTheLibrary) {
  for (const auto& state : kLibraryStates) {
    SCOPED_TRACE(state.name);
    if (state.folderWithoutLibrary)
      mwfix::useNoLibrary();
    else
      mwfix::useLibrary(state.photos, state.status);
    // The counter is read after the library is prepared and compared as a difference, so fetches
    // from setup or from earlier rows do not count.
    const auto fetchesBefore = photos::PHPhotoLibrary::fetchCount();
    expectPlaceholder(Provider().placeholder(kContext), nullptr);
    EXPECT_EQ(photos::PHPhotoLibrary::fetchCount(), fetchesBefore) << "a placeholder reads no photo";
  }
}

TEST_F(ProviderTest, SnapshotWithoutFullAccessIsExactlyThePlaceholder) {
  // Status 3 is left out because it is the one the other tests use for full entries.
  for (int status : {0, 1, 2, 4}) {
    SCOPED_TRACE(status);
    mwfix::useLibrary({{3200, 2400}}, status);
    auto hostIntent = ConfigurationIntent::init();
    // Declared inside the loop so that the lines examined belong to this status alone. The check
    // below looks for the prefix at position 0, so the same words later in a line would not count.
    foundation::LogCapture log;
    expectPlaceholder(snapshot(hostIntent), hostIntent);
    // No full entry is built: no look is drawn.
    for (const auto& line : log.consoleLines())
      EXPECT_EQ(line.rfind("Filter name preentry", 0), std::string::npos) << line;
  }
}

TEST_F(ProviderTest, AuthorizedSnapshotIsAFullEntryWithoutRelevance) {
  // The work runs in another process because the widget keeps choices for the life of a process,
  // and earlier tests may already have fixed them. The result returns as JSON, so pointer
  // comparisons such as `sameIntent` must be made inside the lambda.
  const auto result = mwfix::inFreshProcess([] {
    auto ids = mwfix::useLibrary({{3000, 2000}}, 3);
    auto intent = ConfigurationIntent::init();
    SimpleEntry entry = snapshot(intent);
    auto json = mwfix::describeEntry(entry);
    json["expectedIdentifier"] = ids.at(0);
    json["sameIntent"] = entry.configuration == intent;
    return json;
  });
  ASSERT_TRUE(result.is_object());
  EXPECT_EQ(result["localIdentifier"], result["expectedIdentifier"]);
  EXPECT_FALSE(result.contains("relevance"));
  EXPECT_TRUE(result["sameIntent"].get<bool>());
  EXPECT_TRUE(result["myBoolAutorizzazione"].get<bool>());
  EXPECT_TRUE(mwtest::isCatalogueName(result["filterName"]));
  // The photo at 612 x 612 aspect fit, coloured at that size.
  EXPECT_EQ(result["imageWidth"], 612);
  // Aspect fit scales 3000 x 2000 by 612 / 3000 = 0.204, and 2000 * 0.204 = 408.
  EXPECT_EQ(result["imageHeight"], 408);
  EXPECT_EQ(result["date"], mwfix::localTime(9, 0).secondsSince1970);
}

TEST_F(ProviderTest, FirstTimelineAtElevenHasRelevance110AndItsLogLines) {
  const auto result = mwfix::inFreshProcess([] {
    // This replaces the 9:00 from SetUp and must come before the timeline call, since the first
    // refresh decides the relevance.
    foundation::Clock::set(mwfix::localTime(11, 30));
    auto ids = mwfix::useLibrary({{4000, 3000}}, 3);
    foundation::LogCapture log;
    auto t = timeline(ConfigurationIntent::init());
    nlohmann::json json;
    json["count"] = t.entries.size();
    // The entry is described only when there is one, so an empty timeline is reported by the count
    // check in the parent instead of by reading a missing element.
    if (!t.entries.empty()) json["entry"] = mwfix::describeEntry(t.entries.front());
    json["policyAfter"] = t.policy.kind() == widgets::TimelineReloadPolicy::Kind::after;
    json["reload"] = t.policy.date().secondsSince1970;
    json["expectedIdentifier"] = ids.at(0);
    json["log"] = log.consoleLines();
    return json;
  });
  ASSERT_TRUE(result.is_object());
  ASSERT_EQ(result["count"], 1);
  const auto& entry = result["entry"];
  EXPECT_EQ(entry["relevance"], nlohmann::json({110.0, 0.0}));
  EXPECT_EQ(entry["body"], "Selfie");
  EXPECT_EQ(entry["localIdentifier"], result["expectedIdentifier"]);
  EXPECT_EQ(entry["date"], mwfix::localTime(11, 30).secondsSince1970);
  EXPECT_TRUE(result["policyAfter"].get<bool>());
  // 11:30 plus 35 minutes is 12:05.
  EXPECT_EQ(result["reload"], mwfix::localTime(12, 5).secondsSince1970);

  const auto now = foundation::Date{mwfix::localTime(11, 30)}.description();
  const auto reload = foundation::Date{mwfix::localTime(12, 5)}.description();
  const auto filter = entry["filterName"].get<std::string>();
  std::vector<std::string> lines = result["log"];
  // Gives the index of an exactly equal line, or lines.size() when no line matches.
  auto position = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
  const auto current = position("current date " + now);
  const auto preentry = position("Filter name preentry " + filter);
  const auto after = position("after date Optional(" + reload + ")");
  // Presence is checked before order. A missing line has the position lines.size(), so a missing
  // "after date" line would otherwise still satisfy the ordering checks below.
  ASSERT_LT(current, static_cast<long>(lines.size()));
  ASSERT_LT(preentry, static_cast<long>(lines.size()));
  ASSERT_LT(after, static_cast<long>(lines.size()));
  EXPECT_LT(current, preentry);
  EXPECT_LT(preentry, after);
  // Guards lines[after + 1], because the "TimeLine" text must directly follow the "after date"
  // line.
  ASSERT_LT(after + 1, static_cast<long>(lines.size()));
  EXPECT_EQ(lines[after + 1].rfind("TimeLine ", 0), 0u) << lines[after + 1];
  EXPECT_NE(lines[after + 1].find(reload), std::string::npos) << "the timeline's text names its reload date";
}

TEST_F(ProviderTest, ReloadIs35MinutesLaterAcrossHoursAndDays) {
  struct Case {
    int hour, minute;
    int reloadHour, reloadMinute, reloadDay;
  };
  // The last number counts days ahead: 23:50 plus 35 minutes is 0:25 on day 1. 12:25 lands exactly
  // on 13:00, which covers the minute carry that leaves zero.
  const Case cases[] = {{23, 50, 0, 25, 1}, {11, 30, 12, 5, 0}, {9, 0, 9, 35, 0}, {12, 25, 13, 0, 0}};
  mwfix::useLibrary({{640, 480}}, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
    // These cases share one process, where the first refresh settles the entry's content, so just
    // the dates and the policy are checked. The clock even moves backwards between rows.
    foundation::Clock::set(mwfix::localTime(c.hour, c.minute));
    auto t = timeline(ConfigurationIntent::init());
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.entries.front().date, mwfix::localTime(c.hour, c.minute));
    // Comparing the whole policy covers its kind as well as its date.
    EXPECT_EQ(t.policy,
              widgets::TimelineReloadPolicy::after(mwfix::localTime(c.reloadHour, c.reloadMinute, c.reloadDay)));
  }
}

TEST_F(ProviderTest, LaterTimelinesKeepThePhotoAndStampTheirOwnDates) {
  // A fresh process makes 12:10 really the first refresh; an earlier test's timeline would
  // otherwise have made the choice.
  const auto result = mwfix::inFreshProcess([] {
    // Several photos are needed for the identifier comparison to mean something: with one photo a
    // second, independent choice would give the same result.
    mwfix::useLibrary({{3200, 2400}, {3100, 2000}, {3300, 2200}, {640, 480}}, 3);
    foundation::Clock::set(mwfix::localTime(12, 10));
    auto first = timeline(ConfigurationIntent::init());
    foundation::Clock::set(mwfix::localTime(13, 40));
    auto second = timeline(ConfigurationIntent::init());
    nlohmann::json json;
    json["first"] = mwfix::describeEntry(first.entries.at(0));
    json["second"] = mwfix::describeEntry(second.entries.at(0));
    return json;
  });
  ASSERT_TRUE(result.is_object());
  const auto& first = result["first"];
  const auto& second = result["second"];
  EXPECT_FALSE(first["localIdentifier"].get<std::string>().empty());
  for (const char* field : {"localIdentifier", "title", "body", "relevance", "imageWidth", "imageHeight"})
    EXPECT_EQ(first[field], second[field]) << field;
  // The first refresh (12:10, social time) decides for the whole process, also at 13:40.
  EXPECT_EQ(second["title"], "Social Time");
  EXPECT_EQ(second["relevance"], nlohmann::json({100.0, 0.0}));
  EXPECT_EQ(first["date"], mwfix::localTime(12, 10).secondsSince1970);
  EXPECT_EQ(second["date"], mwfix::localTime(13, 40).secondsSince1970);
}

TEST_F(ProviderTest, TimelineWithoutAccessStillRefreshesAndSaysSo) {
  const auto result = mwfix::inFreshProcess([] {
    mwfix::useLibrary({{3200, 2400}}, 2);
    // Unlike a snapshot, a timeline without access does not fall back to the placeholder. The
    // entry keeps a catalogue filter and a relevance, and its identifier is "" rather than "00".
    // The score of 90 belongs to the 9:00 set in SetUp.
    auto t = timeline(ConfigurationIntent::init());
    return mwfix::describeEntry(t.entries.at(0));
  });
  ASSERT_TRUE(result.is_object());
  EXPECT_FALSE(result["myBoolAutorizzazione"].get<bool>());
  EXPECT_EQ(result["localIdentifier"], "") << "without access the library gives no photo";
  EXPECT_EQ(result["imageWidth"], 0);
  EXPECT_TRUE(mwtest::isCatalogueName(result["filterName"]));
  EXPECT_EQ(result["relevance"], nlohmann::json({90.0, 0.0}));
}

using ProviderDeathTest = ProviderTest;

// GoogleTest runs suites whose names end in "DeathTest" before the others, which is why the
// fixture has this alias.
TEST_F(ProviderDeathTest, UnknownAuthorizationStatusStopsTheExtension) {
  // The threadsafe style starts the test binary again for each death check instead of only
  // forking, so threads already running do not matter. The lines above each check therefore run
  // again in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  mwfix::useLibrary({{640, 480}}, 7);
  const auto intent = ConfigurationIntent::init();
  const auto nothing = [](auto) {};
  // The statement runs in a child process, so this process survives to make the next check. The
  // text is a regular expression searched for in the child's standard error.
  EXPECT_DEATH(Provider().getTimeline(intent, kContext, nothing), "PHPhotoLibrary::execute - \"Unknown case\"");
  EXPECT_DEATH(Provider().getSnapshot(intent, kContext, nothing), "PHPhotoLibrary::execute - \"Unknown case\"");
  // The placeholder does not read the status.
  EXPECT_EQ(Provider().placeholder(kContext).localIdentifier, "00");
}

}  // namespace
