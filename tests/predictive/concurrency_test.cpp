// Eight host threads asking for snapshots and timelines at once on a real library, while the
// main thread runs the main queue and steps the clock past the cache's 20 seconds, so clear
// tasks fire between and during builds. Run under ThreadSanitizer in CI.
#include <atomic>
#include <thread>
#include <vector>

#include "PredictiveFixture.h"
#include "PredictiveWidget/PredictiveProvider.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"

using namespace predictivetest;

namespace {

constexpr int kThreads = 8;
constexpr int kRequestsPerThread = 8;  // half before the main thread's forced clear, half after

TEST(PredictiveConcurrency, OverlappingRequestsWithClearTasksFiringInBetween) {
  useWidgetBundleAndUtc();
  fixture::TempFolder folder;
  // Three photos large enough for the batch (a side above 2999 pixels) and one that is not.
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 3000, 2000, "2026:10:01 10:00:00", 10),
                                              fixture::plain("b.jpg", 2000, 3000, "2026:10:02 10:00:00", 90),
                                              fixture::plain("c.jpg", 3000, 3000, "2026:10:03 10:00:00", 170),
                                              fixture::plain("d.jpg", 40, 30, "2026:10:04 10:00:00", 230)});
  photos::PHPhotoLibrary::setLibraryPath(built.library->folder());
  foundation::Clock::set(foundation::Date{1'800'000'000});
  dispatch::MainLoop::bindToCurrentThread();
  foundation::LogCapture capture;

  std::atomic<int> firstHalfDone{0};
  std::atomic<bool> forcedClearDone{false};
  std::atomic<int> threadsDone{0};
  struct Results {
    foundation::Mutex mutex;
    std::vector<int> completions GUARDED_BY(mutex) = std::vector<int>(kThreads * kRequestsPerThread, 0);
    std::vector<std::size_t> photosPerEntry GUARDED_BY(mutex);
  } results;

  auto host = [&](int thread) {
    for (int r = 0; r < kRequestsPerThread; ++r) {
      if (r == kRequestsPerThread / 2) {
        ++firstHalfDone;
        while (!forcedClearDone) std::this_thread::yield();
      }
      const int request = thread * kRequestsPerThread + r;
      auto record = [&, request](const PredictiveEntry& entry) {
        foundation::MutexLock lock(results.mutex);
        ++results.completions[request];
        results.photosPerEntry.push_back(entry.arrImages.size());
      };
      if ((thread + r) % 2 == 0) {
        PredictiveProvider().getSnapshot(slots(3), {}, record);
      } else {
        PredictiveProvider().getTimeline(slots(4), {}, [&](widgets::Timeline<PredictiveEntry> timeline) {
          ASSERT_EQ(timeline.entries.size(), 1u);
          record(timeline.entries[0]);
        });
      }
    }
    ++threadsDone;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(host, t);

  // The main thread keeps the main queue running, moving the clock 7 s at a time, so clear
  // tasks fall due while builds are in flight; once every thread is halfway it runs one
  // clear for sure before letting them go on.
  while (threadsDone < kThreads) {
    foundation::Clock::step(7);
    dispatch::MainLoop::runUntilIdle();
    if (!forcedClearDone && firstHalfDone == kThreads) {
      foundation::Clock::step(21);
      dispatch::MainLoop::runUntilIdle();
      EXPECT_TRUE(mySinglePhotoManagerWidget::shared()->arrImagesFiltrate.empty());
      forcedClearDone = true;
    }
    std::this_thread::yield();
  }
  for (auto& thread : threads) thread.join();
  foundation::Clock::step(21);
  dispatch::MainLoop::runUntilIdle();

  {
    foundation::MutexLock lock(results.mutex);
    for (std::size_t request = 0; request < results.completions.size(); ++request)
      EXPECT_EQ(results.completions[request], 1) << "request " << request;
    // A build sees the cache whole: filled by an earlier build or by itself, never half.
    for (std::size_t size : results.photosPerEntry) EXPECT_EQ(size, 3u);
  }
  EXPECT_GE(capture.count(foundation::LogChannel::console, "filtrate diverso da 4"), 2u)
      << "filled again after a clear";
  EXPECT_TRUE(mySinglePhotoManagerWidget::shared()->arrImagesFiltrate.empty()) << "the last clear task ran";
  photos::PHPhotoLibrary::setLibraryPath({});
  foundation::Clock::useSystem();
}

}  // namespace
