// The predictive provider: number of slots, fixed entries, the colouring cache on a stepped
// clock, short identifier or look lists, the reload date, and the authorization cases.
#include <string>
#include <vector>

#include "LUTFilter/CIFilterLut.h"
#include "PredictiveFixture.h"
#include "PredictiveWidget/PredictiveProvider.h"
#include "foundation/Log.h"

using namespace predictivetest;

namespace {

// Drives the predictive provider directly and through its snapshot and timeline requests, then
// checks the delivered entry and the console lines written on the way. A case makes a library with
// the wanted status, puts a batch on the shared manager, and usually fixes the clock before
// asking. Since the colouring cache lives on that process-wide manager and is emptied by a task on
// the main queue, the log lines tell whether a build coloured or reused. Each case must end by
// draining the queue, or its cache and pending task would reach the next one.
std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::size_t n = 0;
  // Searching backwards from position 0 can only match at the very start of the line, and the
  // comparison adds 1 or 0.
  for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

std::vector<std::string> indexLines(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const auto& line : lines)
    if (line.rfind("for index:", 0) == 0) found.push_back(line);
  return found;
}

class PredictiveProviderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useWidgetBundleAndUtc(); }
  // Also puts the system clock back, so a case may fix or step the clock without restoring it.
  void TearDown() override { drainMainQueue(); }

  // The callback must run exactly once before getSnapshot returns, as the result is read right
  // after. The size check does not stop the function, so an empty list is handled separately:
  // front() on it would be undefined.
  static PredictiveEntry snapshot(std::optional<std::int64_t> n = std::nullopt) {
    std::vector<PredictiveEntry> delivered;
    PredictiveProvider().getSnapshot(slots(n), {}, [&](PredictiveEntry entry) { delivered.push_back(entry); });
    EXPECT_EQ(delivered.size(), 1u);
    return delivered.empty() ? PredictiveEntry{} : delivered.front();
  }
  static widgets::Timeline<PredictiveEntry> timeline(std::optional<std::int64_t> n = std::nullopt) {
    std::vector<widgets::Timeline<PredictiveEntry>> delivered;
    PredictiveProvider().getTimeline(slots(n), {},
                                     [&](widgets::Timeline<PredictiveEntry> t) { delivered.push_back(t); });
    EXPECT_EQ(delivered.size(), 1u);
    return delivered.empty() ? widgets::Timeline<PredictiveEntry>({}, widgets::TimelineReloadPolicy::atEnd())
                             : delivered.front();
  }
  // The shades differ so that no two photos share their bytes, and the fourth look has no photo to
  // go with it. Setting the batch also empties the cache, so the next build has to colour.
  static void threePhotoBatch() {
    setBatch({solidPhoto(10), solidPhoto(90), solidPhoto(200)}, {"ABC/L0/001", "DEF/L0/001", "GHI/L0/001"},
             {"film7.png", "film12.png", "film3.png", "film40.png"});
  }
};

TEST_F(PredictiveProviderTest, NumberOfSlotsComesFromTheParameterAndIsLoggedAsAnOptional) {
  struct Case {
    std::optional<std::int64_t> parameter;
    std::int64_t slots;
    std::string line;
  };
  // Only a missing parameter gives the default of 3. A given 0 is kept as 0 and logged as a value,
  // not as nil.
  for (const Case& c : {Case{std::nullopt, 3, "value numFilter = nil)"}, Case{4, 4, "value numFilter = Optional(4))"},
                        Case{0, 0, "value numFilter = Optional(0))"}}) {
    foundation::LogCapture capture;
    EXPECT_EQ(PredictiveProvider::metodoNumeroFiltri(slots(c.parameter)), c.slots);
    EXPECT_EQ(capture.consoleLines(), (std::vector<std::string>{"LOG", c.line}));
  }
}

TEST_F(PredictiveProviderTest, PlaceholderIsFixedWhateverTheLibrary) {
  // Status 2 is not full access and the batch holds real photos, yet the entry must show access
  // granted and empty images: neither may influence the placeholder.
  StatusLibrary library(2);
  threePhotoBatch();
  // A fixed clock makes the exact comparison of dates possible; with a running clock the two
  // readings could differ.
  foundation::Clock::set(foundation::Date{1'800'000'000});
  const PredictiveEntry entry = PredictiveProvider().placeholder({});
  EXPECT_EQ(entry.date, foundation::Clock::now());
  EXPECT_EQ(entry.numeroFiltri, 3);
  ASSERT_EQ(entry.arrImages.size(), 3u);
  for (const auto& image : entry.arrImages) EXPECT_TRUE(image && image->isEmpty());
  EXPECT_TRUE(entry.arrIds.empty());
  EXPECT_TRUE(entry.arrFilters.empty());
  EXPECT_TRUE(entry.myBoolAutorizzazione);
}

TEST_F(PredictiveProviderTest, ThreePhotosAndFourLooksColourPositionsZeroToTwoWithTheirOwnLook) {
  StatusLibrary library(3);
  threePhotoBatch();
  const auto& manager = mySinglePhotoManagerWidget::shared();
  foundation::LogCapture capture;
  // Calls the builder directly, without the status check a snapshot makes first. The slot count of
  // 4 passes through unchanged although only three photos can be coloured.
  const PredictiveEntry entry = PredictiveProvider::metodoCreaEntry(slots(4));
  EXPECT_EQ(entry.numeroFiltri, 4);
  EXPECT_EQ(entry.arrIds, manager->myArrMultippleLocalID);
  EXPECT_EQ(entry.arrFilters, (std::vector<std::string>{"film7.png", "film12.png", "film3.png", "film40.png"}));
  EXPECT_TRUE(entry.myBoolAutorizzazione);
  ASSERT_EQ(entry.arrImages.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // The expected picture is made by applying look k to the uncoloured photo k. Equal bytes prove
    // the pairing, and the comparison with the original below proves that the look changed
    // something, so a photo passed through untouched fails.
    const auto expected =
        CIFilterLut::shared()->metodoFiltroSemplice(entry.arrFilters[k], manager->myArrMultipleImages[k]);
    ASSERT_TRUE(entry.arrImages[k] && !entry.arrImages[k]->isEmpty()) << k;
    EXPECT_EQ(entry.arrImages[k]->pixels()->bytes, expected->pixels()->bytes) << "photo " << k << " has its own look";
    EXPECT_NE(entry.arrImages[k]->pixels()->bytes, manager->myArrMultipleImages[k]->pixels()->bytes) << k;
  }
  EXPECT_EQ(indexLines(capture.consoleLines()),
            (std::vector<std::string>{"for index: 0", "for index: 1", "for index: 2"}));
}

TEST_F(PredictiveProviderTest, OnlyPositionsBelowBothListLengthsAreColoured) {
  struct Case {
    int photos, ids, filters;
    std::size_t coloured;
  };
  // The expected number is the smaller of the identifier and look counts: 3 and 4 give 3 even with
  // 5 photos, 3 and 2 give 2, and no identifiers give 0. The two lists themselves reach the entry
  // at full length.
  for (const Case& c : {Case{5, 3, 4, 3}, Case{3, 3, 2, 2}, Case{3, 1, 4, 1}, Case{2, 0, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << c.photos << " photos, " << c.ids << " ids, " << c.filters << " looks");
    StatusLibrary library(3);
    std::vector<imaging::Image> photos;
    std::vector<std::string> ids, filters;
    for (int i = 0; i < c.photos; ++i) photos.push_back(solidPhoto(static_cast<std::uint8_t>(40 * i)));
    for (int i = 0; i < c.ids; ++i) ids.push_back("ID" + std::to_string(i) + "/L0/001");
    for (int i = 0; i < c.filters; ++i) filters.push_back("film" + std::to_string(i + 1) + ".png");
    setBatch(photos, ids, filters);
    foundation::LogCapture capture;
    const PredictiveEntry entry = PredictiveProvider::metodoCreaEntry(slots(3));
    EXPECT_EQ(entry.arrImages.size(), c.coloured);
    EXPECT_EQ(indexLines(capture.consoleLines()).size(), c.coloured);
    EXPECT_EQ(entry.arrIds.size(), static_cast<std::size_t>(c.ids));
    EXPECT_EQ(entry.arrFilters.size(), static_cast<std::size_t>(c.filters));
    // Each round needs its own drain, as TearDown only runs after the last one and a pending clear
    // task would carry over.
    drainMainQueue();
  }
}

// A snapshot and a timeline within 20 seconds colour once; once the clear task has run,
// the next build colours again and schedules its own clear task.
TEST_F(PredictiveProviderTest, CacheColoursOnceWithinTwentySecondsAndAgainAfter) {
  StatusLibrary library(3);
  threePhotoBatch();
  foundation::Clock::set(foundation::Date{1'800'000'000});
  dispatch::MainLoop::bindToCurrentThread();
  // Later counts are compared with this baseline, so tasks already waiting on the queue do not
  // disturb them.
  const std::size_t pendingBefore = dispatch::Queue::main()->pending();

  foundation::LogCapture first;
  const PredictiveEntry fromSnapshot = snapshot();
  EXPECT_EQ(first.count(foundation::LogChannel::console, "filtrate diverso da 4"), 1u);
  EXPECT_EQ(indexLines(first.consoleLines()).size(), 3u);
  EXPECT_EQ(dispatch::Queue::main()->pending(), pendingBefore + 1) << "one clear task";
  ASSERT_EQ(fromSnapshot.arrImages.size(), 3u);

  // Half a second short of the limit: running the queue here must not clear anything, and the
  // timeline below has to find the cache still filled.
  foundation::Clock::step(19.5);
  dispatch::MainLoop::runUntilIdle();
  foundation::LogCapture second;
  const auto withinTwenty = timeline();
  ASSERT_EQ(withinTwenty.entries.size(), 1u);
  EXPECT_EQ(second.count(foundation::LogChannel::console, "filtrate diverso da 4"), 0u);
  EXPECT_TRUE(indexLines(second.consoleLines()).empty());
  EXPECT_EQ(countStartingWith(second.consoleLines(), "LOG"), 1u) << "the slot count is still read";
  // Images compare by identity, not by content: the same objects must come back here, while after
  // the clear new objects with equal bytes are expected.
  EXPECT_EQ(withinTwenty.entries[0].arrImages, fromSnapshot.arrImages) << "the same coloured photos";
  EXPECT_EQ(dispatch::Queue::main()->pending(), pendingBefore + 1) << "no second clear task";

  foundation::Clock::step(0.5);  // 20 s after the filling began
  dispatch::MainLoop::runUntilIdle();
  EXPECT_TRUE(mySinglePhotoManagerWidget::shared()->arrImagesFiltrate.empty());
  EXPECT_EQ(dispatch::Queue::main()->pending(), pendingBefore);

  foundation::LogCapture third;
  // The cache is empty again, so this build must log the filling line, colour three positions and
  // leave one new clear task, just as the first did.
  const auto afterTwenty = timeline();
  ASSERT_EQ(afterTwenty.entries.size(), 1u);
  EXPECT_EQ(third.count(foundation::LogChannel::console, "filtrate diverso da 4"), 1u);
  EXPECT_EQ(indexLines(third.consoleLines()).size(), 3u);
  EXPECT_EQ(dispatch::Queue::main()->pending(), pendingBefore + 1);
  ASSERT_EQ(afterTwenty.entries[0].arrImages.size(), 3u);
  EXPECT_NE(afterTwenty.entries[0].arrImages[0], fromSnapshot.arrImages[0]) << "coloured anew";
  EXPECT_EQ(afterTwenty.entries[0].arrImages[0]->pixels()->bytes, fromSnapshot.arrImages[0]->pixels()->bytes)
      << "same photo, same look";
}

TEST_F(PredictiveProviderTest, TimelineHoldsOneEntryNowAndReloadsThirtyTwoMinutesLaterAcrossMidnight) {
  StatusLibrary library(3);
  threePhotoBatch();
  const auto at = [](const char* iso) { return *foundation::Date::parse(iso); };
  // Starting at 23:40, 32 minutes later is 00:12 on the next day, so a reload date that failed to
  // carry into the day would show.
  foundation::Clock::set(at("2026-12-18T23:40:00Z"));
  const auto result = timeline(2);
  ASSERT_EQ(result.entries.size(), 1u);
  EXPECT_EQ(result.entries[0].date, at("2026-12-18T23:40:00Z"));
  EXPECT_EQ(result.entries[0].numeroFiltri, 2);
  EXPECT_EQ(result.policy.kind(), widgets::TimelineReloadPolicy::Kind::after);
  EXPECT_EQ(result.policy.date(), at("2026-12-19T00:12:00Z"));
}

// Without full access the snapshot is the fallback entry (access shown as granted) while the
// timeline still builds and says access is missing.
TEST_F(PredictiveProviderTest, WithoutFullAccessSnapshotFallsBackAndTimelineSaysNoAccess) {
  // Status 3 is left out because it is the one with full access in these cases; each of the others
  // must give the same result.
  for (int status : {0, 1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "status " << status);
    StatusLibrary library(status);
    threePhotoBatch();
    foundation::Clock::set(foundation::Date{1'800'000'000});
    foundation::LogCapture capture;
    const PredictiveEntry fallback = snapshot(5);
    // Exactly these two lines mean the snapshot read the slot count and went no further: a build
    // would add the filling line and its index lines.
    EXPECT_EQ(capture.consoleLines(), (std::vector<std::string>{"LOG", "value numFilter = Optional(5))"}))
        << "nothing coloured";
    EXPECT_EQ(fallback.date, foundation::Clock::now());
    EXPECT_EQ(fallback.numeroFiltri, 5);
    ASSERT_EQ(fallback.arrImages.size(), 1u);
    EXPECT_TRUE(fallback.arrImages[0]->isEmpty());
    EXPECT_TRUE(fallback.arrIds.empty());
    EXPECT_TRUE(fallback.arrFilters.empty());
    EXPECT_TRUE(fallback.myBoolAutorizzazione);

    const auto result = timeline(5);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_FALSE(result.entries[0].myBoolAutorizzazione);
    EXPECT_EQ(result.entries[0].numeroFiltri, 5);
    // The timeline is built even without access and may leave a filled cache, which must not reach
    // the next status.
    drainMainQueue();
  }
}

TEST_F(PredictiveProviderTest, UnknownAuthorizationStatusStopsTheExtension) {
  // In this style the child process runs the test again from its start up to the statement,
  // instead of continuing from a bare fork, which is unreliable once other threads exist. The
  // library and batch are therefore set up anew in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StatusLibrary library(7);
  threePhotoBatch();
  // The statement ends only the child process, so the timeline request can be checked after it.
  // Both requests must stop with the same message, as neither has an entry to fall back on for an
  // unknown status.
  EXPECT_DEATH(PredictiveProvider().getSnapshot(slots(3), {}, [](PredictiveEntry) {}), "Unknown case");
  EXPECT_DEATH(PredictiveProvider().getTimeline(slots(3), {}, [](widgets::Timeline<PredictiveEntry>) {}),
               "Unknown case");
}

}  // namespace
