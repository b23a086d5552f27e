/*
 * Runs widget configurations through runWidgets on a clock fixed at a known start, and checks when
 * each one was asked for a timeline. Small providers answer with different reload policies, and
 * every finished request reaches the test as a RunRecord through a callback. With a tick of 0 the
 * run jumps from one due request to the next, so hours pass without waiting and request times can
 * be compared exactly. State the tests read back from a provider sits behind shared pointers, and
 * what request threads write there is either atomic or under a mutex.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "RunMode.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "views/Elements.h"

namespace {

using foundation::Clock;
using foundation::Date;
using widgets::TimelineReloadPolicy;
using widgets::WidgetFamily;

struct Entry {
  Date date;
};

// Asks to be reloaded 35 minutes after each request.
struct AfterProvider {
  using Entry = ::Entry;
  Entry placeholder(const widgets::Context&) const { return {Clock::now()}; }
  void getSnapshot(const widgets::Context&, std::function<void(Entry)> completion) const { completion({Clock::now()}); }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)> completion) const {
    Date now = Clock::now();
    // One entry dated now, with the reload counted from the stepped clock: asked at minute 0 it is
    // next due at minute 35, then at 70.
    completion(widgets::Timeline<Entry>({{now}}, TimelineReloadPolicy::after(now.addingSeconds(35 * 60))));
  }
};

// Five entries a minute apart, reloaded at the end; also posts a task to the main queue and
// notes on which threads it was called.
struct AtEndProvider {
  using Entry = ::Entry;
  // Shared, so a copy of the provider counts into the same number the test reads from its own
  // object, and so the const getTimeline can raise it.
  std::shared_ptr<std::atomic<int>> mainQueueRuns = std::make_shared<std::atomic<int>>(0);
  // The mutex is needed because the host may call the provider from several threads at once; the
  // test takes it too before reading the set.
  struct Callers {
    foundation::Mutex mutex;
    std::set<std::thread::id> threads GUARDED_BY(mutex);
  };
  std::shared_ptr<Callers> callers = std::make_shared<Callers>();
  Entry placeholder(const widgets::Context&) const { return {Clock::now()}; }
  void getSnapshot(const widgets::Context&, std::function<void(Entry)> completion) const { completion({Clock::now()}); }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)> completion) const {
    {
      foundation::MutexLock lock(callers->mutex);
      callers->threads.insert(std::this_thread::get_id());
    }
    // The task holds its own reference to the counter, so it can still run after this provider
    // object is gone.
    auto runs = mainQueueRuns;
    dispatch::Queue::main()->async([runs] { ++*runs; });
    Date now = Clock::now();
    std::vector<Entry> entries;
    // Entries fall at 0, 60, 120, 180 and 240 seconds. The last one decides the reload, so a
    // request at minute 0 is followed by one at minute 4.
    for (int i = 0; i < 5; ++i) entries.push_back({now.addingSeconds(60.0 * i)});
    completion(widgets::Timeline<Entry>(std::move(entries), TimelineReloadPolicy::atEnd()));
  }
};

// Draws nothing: these tests look at when requests happen and what is kept of them, not at pixels.
auto view = [](const Entry&) { return views::EmptyView(); };

// Puts the clock at the same start before each test and hands it back to system time afterwards,
// so a stepped time does not leak into other tests in the process. The log capture lives as long
// as the test, which lets a test search what the run logged.
class RunModeTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::set(start); }
  void TearDown() override { Clock::useSystem(); }
  const Date start = *Date::parse("2026-12-18T10:00:00Z");
  foundation::LogCapture log;
};

// Keeps the records in the order they arrived and does not sort them, so comparing the result also
// checks that order. A request made 2100 seconds after the start gives 35.
std::vector<double> minutesOfRequests(const std::vector<widgethost::RunRecord>& records, const std::string& kind,
                                      Date start) {
  std::vector<double> minutes;
  for (const auto& record : records)
    if (record.kind == kind) minutes.push_back(record.requestedAt.secondsSince(start) / 60);
  return minutes;
}

TEST_F(RunModeTest, FollowsAfterAndAtEndOnASteppedClock) {
  AtEndProvider atEnd;
  std::vector<widgets::WidgetConfiguration> shown = {
      widgets::StaticConfiguration("After", AfterProvider(), view).supportedFamilies({WidgetFamily::systemSmall}),
      widgets::StaticConfiguration("AtEnd", atEnd, view).supportedFamilies({WidgetFamily::systemMedium}),
  };
  widgethost::RunOptions options;
  options.duration = 90 * 60;
  options.tick = 0;  // step from one due request to the next without waiting
  options.threads = 3;
  std::vector<widgethost::RunRecord> records;
  // The callback appends without a lock, so it relies on runWidgets not calling it from two
  // threads at once, even with three request threads.
  auto ran = widgethost::runWidgets(shown, options, [&](widgethost::RunRecord r) { records.push_back(std::move(r)); });
  ASSERT_TRUE(ran.ok()) << ran.error().message;

  // The next request would be due at minute 105, past the 90 minute run.
  EXPECT_EQ(minutesOfRequests(records, "After", start), (std::vector<double>{0, 35, 70}));
  EXPECT_EQ(
      minutesOfRequests(records, "AtEnd", start),
      (std::vector<double>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 84, 88}));
  for (const auto& record : records) EXPECT_TRUE(record.ok());
  // The last request is at minute 88 and the next would be at 92, yet the clock must end at 90:
  // the run steps on to its full duration.
  EXPECT_EQ(Clock::now(), start.addingSeconds(90 * 60));
  // The providers ran on host threads, not the main thread, while the main queue kept running.
  {
    foundation::MutexLock lock(atEnd.callers->mutex);
    EXPECT_FALSE(atEnd.callers->threads.count(std::this_thread::get_id()));
  }
  // One task per AtEnd request, and minutes 0 to 88 in steps of 4 make 23. A lower number would
  // mean that tasks were still waiting on the main queue when the run returned.
  EXPECT_EQ(atEnd.mainQueueRuns->load(), 23);
  EXPECT_TRUE(
      log.contains(foundation::LogChannel::diagnostic, "request timeline After systemSmall at " + start.description()));
}

TEST_F(RunModeTest, OverlappingCopiesAllAnswerAndTheSlotIsRescheduledOnce) {
  std::vector<widgets::WidgetConfiguration> shown = {
      widgets::StaticConfiguration("After", AfterProvider(), view)
          .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemLarge})};
  widgethost::RunOptions options;
  // Long enough for the reload at minute 35 but not for one at 70. If each of the three copies
  // rescheduled the slot by itself, more than six records would come back.
  options.duration = 40 * 60;
  options.tick = 0;
  options.threads = 4;
  options.overlap = 3;
  // Narrows the run to one of the two families the widget supports; without it systemSmall would
  // be asked as well.
  options.family = WidgetFamily::systemLarge;
  std::vector<widgethost::RunRecord> records;
  auto ran = widgethost::runWidgets(shown, options, [&](widgethost::RunRecord r) { records.push_back(std::move(r)); });
  ASSERT_TRUE(ran.ok());
  // Two rounds (minute 0 and minute 35), three copies each, all for the chosen family.
  ASSERT_EQ(records.size(), 6u);
  for (const auto& record : records) {
    EXPECT_EQ(record.family, WidgetFamily::systemLarge);
    EXPECT_TRUE(record.ok());
  }
  EXPECT_EQ(minutesOfRequests(records, "After", start), (std::vector<double>{0, 0, 0, 35, 35, 35}));
}

// Entries that hold a picture, each watched, so a test sees whether the host still holds it.
struct PictureEntry {
  Date date;
  std::shared_ptr<std::vector<std::uint8_t>> picture;
};
// Keeps only weak pointers to the pictures it hands out, so its own bookkeeping does not keep them
// alive and an expired pointer means that nobody holds the picture any more.
struct PictureProvider {
  using Entry = PictureEntry;
  struct Made {
    foundation::Mutex mutex;
    std::vector<std::weak_ptr<std::vector<std::uint8_t>>> pictures GUARDED_BY(mutex);
  };
  std::shared_ptr<Made> made = std::make_shared<Made>();
  Entry placeholder(const widgets::Context&) const { return {Clock::now(), nullptr}; }
  void getSnapshot(const widgets::Context&, std::function<void(Entry)> completion) const {
    completion({Clock::now(), nullptr});
  }
  void getTimeline(const widgets::Context&, std::function<void(widgets::Timeline<Entry>)> completion) const {
    // This strong reference ends when getTimeline returns; from then on only the timeline passed
    // to completion can keep the 65536 bytes alive.
    auto picture = std::make_shared<std::vector<std::uint8_t>>(1 << 16);
    {
      foundation::MutexLock lock(made->mutex);
      made->pictures.push_back(picture);
    }
    Date now = Clock::now();
    completion(widgets::Timeline<Entry>({{now, picture}}, TimelineReloadPolicy::after(now.addingSeconds(600))));
  }
};

// A host that runs for weeks cannot keep what every request drew: once a request is taken
// in, nothing of its entries is left, even while the caller keeps every record.
TEST_F(RunModeTest, ARequestsEntriesAreLetGoOnceItIsTakenIn) {
  PictureProvider provider;
  std::vector<widgets::WidgetConfiguration> shown = {
      widgets::StaticConfiguration("Pictures", provider, [](const PictureEntry&) {
        return views::EmptyView();
      }).supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium})};
  widgethost::RunOptions options;
  // Requests come at 0, 600, and so on up to 21000 seconds, which is 36 rounds. One due exactly at
  // the end, 21600, is not made, or there would be 37.
  options.duration = 6 * 3600;
  options.tick = 0;
  options.overlap = 2;
  std::vector<widgethost::RunRecord> records;
  auto ran = widgethost::runWidgets(shown, options, [&](widgethost::RunRecord r) {
    EXPECT_EQ(r.entries, 1u);
    // A failed ASSERT leaves only this callback, so the record is not stored and the size check
    // below fails too.
    ASSERT_TRUE(r.firstEntryDate);
    EXPECT_EQ(*r.firstEntryDate, r.requestedAt);
    records.push_back(std::move(r));
  });
  ASSERT_TRUE(ran.ok());
  // Two families, two copies, every 10 minutes for 6 hours.
  EXPECT_EQ(records.size(), 2u * 2 * 36);
  foundation::MutexLock lock(provider.made->mutex);
  // Each request made exactly one picture, so equal sizes show that the count of held pictures
  // below covers every request.
  ASSERT_EQ(provider.made->pictures.size(), records.size());
  std::size_t held = 0;
  for (const auto& picture : provider.made->pictures) held += !picture.expired();
  EXPECT_EQ(held, 0u);
  // Records still say when each slot was asked next.
  EXPECT_EQ(records.back().nextReload, records.back().requestedAt.addingSeconds(600));
}

// The widget supports only systemSmall, so asking for accessoryInline leaves no slot to run. That
// has to come back as an error rather than as a run that ends well with no records.
TEST_F(RunModeTest, NothingToShowIsAnError) {
  std::vector<widgets::WidgetConfiguration> shown = {
      widgets::StaticConfiguration("After", AfterProvider(), view).supportedFamilies({WidgetFamily::systemSmall})};
  widgethost::RunOptions options;
  options.family = WidgetFamily::accessoryInline;
  EXPECT_FALSE(widgethost::runWidgets(shown, options, [](widgethost::RunRecord) {}).ok());
}

}  // namespace
