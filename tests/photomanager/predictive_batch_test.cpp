// The predictive batch: which photos it loads, what it leaves alone, and that it runs once.
#include <atomic>
#include <regex>
#include <set>
#include <thread>

#include "ManagerFixture.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "photos/Library.h"

using namespace managertest;
using fixture::TempFolder;

namespace {

// Runs metodoPredictiveBatch against libraries of generated photos and checks the three arrays it
// works on: images, local identifiers and filter names. Each test builds a library in its folder,
// makes it current through CurrentLibrary, then calls the batch on a blank manager or on one that
// already holds old entries. The number of photos and their sizes decide which outcome a test
// sees. The last two tests call the batch more than once, in a row and from eight threads, to pin
// that the loading happens a single time.
class PredictiveBatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useWidgetBundleAndUtc(); }
  // One recognisable entry in each array lets a test tell clearing (empty), appending (the old
  // entry still first) and leaving alone (only the old entry) apart.
  std::shared_ptr<mySinglePhotoManagerWidget> managerWithOldBatch() {
    auto manager = std::make_shared<mySinglePhotoManagerWidget>();
    manager->myArrMultipleImages = {imaging::UIImage::empty()};
    manager->myArrMultippleLocalID = {"old"};
    manager->myArrMultipleFiltersName = {"old.png"};
    return manager;
  }
  // GoogleTest makes a new fixture object for each test, so no two tests share a folder, and it is
  // removed only after the test body's own locals are gone.
  TempFolder folder;
};

// Names are checked by shape, so the test holds whichever numbers come out. The ASSERT leaves only
// this helper: after a wrong count the calling test still goes on.
void expectFourLookNames(const std::vector<std::string>& names) {
  ASSERT_EQ(names.size(), 4u);
  for (const auto& name : names) EXPECT_TRUE(std::regex_match(name, std::regex("film[0-9]+\\.png"))) << name;
}

TEST_F(PredictiveBatch, TwoImagesOrFewerEmptyThePhotosAndKeepTheNames) {
  // Both photos have a 3000-pixel side, enough to be loaded in the next test, so it is the count
  // of two that empties the arrays here, not the size.
  auto built = fixture::buildLibrary(folder, {fixture::plain("a.jpg", 3000, 2000, "2026:10:01 10:00:00", 10),
                                              fixture::plain("b.jpg", 3000, 2000, "2026:10:02 10:00:00", 20)});
  CurrentLibrary current(built.library);
  auto manager = managerWithOldBatch();
  manager->metodoPredictiveBatch();
  EXPECT_TRUE(manager->myArrMultipleImages.empty());
  EXPECT_TRUE(manager->myArrMultippleLocalID.empty());
  EXPECT_EQ(manager->myArrMultipleFiltersName, std::vector<std::string>{"old.png"});
  // The flag is still set after the call, even though nothing was loaded.
  EXPECT_TRUE(manager->myBoolIsWorkingPredictive.load());
}

TEST_F(PredictiveBatch, ThreeImagesWithOneLargeLoadThatOne) {
  // The longer side decides, not the area: 2000 x 3000 is loaded, while 2999 x 2999 has more
  // pixels and is left out.
  auto built = fixture::buildLibrary(folder, {fixture::plain("large.jpg", 2000, 3000, "2026:10:01 10:00:00", 10),
                                              fixture::plain("b.jpg", 2999, 2999, "2026:10:02 10:00:00", 20),
                                              fixture::plain("c.jpg", 300, 200, "2026:10:03 10:00:00", 30)});
  CurrentLibrary current(built.library);
  auto largeId = built.library->assetAtPath((folder.path() / "photos/large.jpg").string()).value()->localIdentifier;
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  foundation::LogCapture capture;
  manager->metodoPredictiveBatch();
  ASSERT_EQ(manager->myArrMultipleImages.size(), 1u);
  // Aspect fit in a 256 box: the height goes from 3000 to 256, and the width to 2000 * 256 / 3000
  // = 170.67, rounded to 171.
  EXPECT_EQ(manager->myArrMultipleImages[0]->pixelHeight(), 256);
  EXPECT_EQ(manager->myArrMultipleImages[0]->pixelWidth(), 171);
  EXPECT_EQ(manager->myArrMultippleLocalID, std::vector<std::string>{largeId});
  expectFourLookNames(manager->myArrMultipleFiltersName);
  EXPECT_EQ(countStartingWith(capture.consoleLines(), "Array of Asset [<PHAsset " + largeId), 1u);
}

TEST_F(PredictiveBatch, OnlySmallImagesLoadNothingButStillDrawNames) {
  std::vector<fixture::Photo> photos;
  // Shade and date differ from photo to photo, because the import takes a file with known content
  // as a duplicate and adds no asset for it.
  for (int i = 0; i < 5; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 400, 300,
                                    "2026:10:0" + std::to_string(i + 1) + " 10:00:00", 30 * i));
  auto built = fixture::buildLibrary(folder, photos);
  CurrentLibrary current(built.library);
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  manager->metodoPredictiveBatch();
  EXPECT_TRUE(manager->myArrMultipleImages.empty());
  EXPECT_TRUE(manager->myArrMultippleLocalID.empty());
  expectFourLookNames(manager->myArrMultipleFiltersName);
}

TEST_F(PredictiveBatch, AtMostThreeAreLoadedOnceAndAppendedToWhatWasThere) {
  std::vector<fixture::Photo> photos;
  for (int i = 0; i < 5; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 3200, 1800,
                                    "2026:10:0" + std::to_string(i + 1) + " 10:00:00", 30 * i));
  auto built = fixture::buildLibrary(folder, photos);
  CurrentLibrary current(built.library);
  auto manager = managerWithOldBatch();
  manager->metodoPredictiveBatch();
  // The one old entry plus three of the five large photos.
  ASSERT_EQ(manager->myArrMultipleImages.size(), 4u);
  ASSERT_EQ(manager->myArrMultippleLocalID.size(), 4u);
  EXPECT_EQ(manager->myArrMultippleLocalID[0], "old");
  // The set drops repeats, so a size of three proves that no photo was picked twice.
  std::set<std::string> fresh(manager->myArrMultippleLocalID.begin() + 1, manager->myArrMultippleLocalID.end());
  EXPECT_EQ(fresh.size(), 3u);
  // Slot 0 is the old empty image, so the sizes are checked from 1 on; 3200 x 1800 fits the box
  // with its width at 256.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(manager->myArrMultipleImages[i]->pixelWidth(), 256);

  auto names = manager->myArrMultipleFiltersName;
  foundation::LogCapture capture;
  manager->metodoPredictiveBatch();
  // The second call logs this line alone, and the names are not drawn again.
  EXPECT_EQ(capture.consoleLines(), std::vector<std::string>{"return working"});
  EXPECT_EQ(manager->myArrMultipleImages.size(), 4u);
  EXPECT_EQ(manager->myArrMultipleFiltersName, names);
}

// Overlapping first batches: one loads the photos, and every other waits for it and then
// reads its photos, identifiers and names.
TEST_F(PredictiveBatch, OverlappingCallsLoadOnceAndAllSeeTheBatch) {
  std::vector<fixture::Photo> photos;
  for (int i = 0; i < 4; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 3200, 1800,
                                    "2026:10:0" + std::to_string(i + 1) + " 10:00:00", 30 * i));
  auto built = fixture::buildLibrary(folder, photos);
  CurrentLibrary current(built.library);
  constexpr int kThreads = 8;
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  foundation::LogCapture capture;
  std::atomic<int> ready{0};
  // Sized before the threads start, and each thread writes only its own element, so the results
  // need no lock.
  std::vector<std::size_t> images(kThreads), names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      // Spinning until all eight have arrived makes the calls start together; otherwise the first
      // could be done before the last begins.
      while (ready.load() < kThreads) {
      }
      manager->metodoPredictiveBatch();
      // Read straight after the call, so a thread that returned before the loading was done would
      // see too few entries.
      images[t] = manager->myArrMultipleImages.size();
      names[t] = manager->myArrMultipleFiltersName.size();
    });
  for (auto& thread : threads) thread.join();
  // Of eight callers one loads, and the other seven log that they found the work under way.
  EXPECT_EQ(capture.count(foundation::LogChannel::console, "return working"), kThreads - 1u);
  EXPECT_EQ(images, std::vector<std::size_t>(kThreads, 3u));
  EXPECT_EQ(names, std::vector<std::size_t>(kThreads, 4u));
}

}  // namespace
