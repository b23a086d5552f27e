// The hour refresh and its themes, the generic and smart-album refreshes, and the album search.
#include <set>
#include <thread>

#include "ManagerFixture.h"
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "photos/Library.h"

using namespace managertest;
using fixture::TempFolder;

namespace {

// 12 selfies (an album search over more than nine), 5 depth photos (nine or fewer),
// 12 long exposures, 3 large photos and 2 small ones.
class HourRefresh : public ::testing::Test {
 protected:
  // Built once for the suite and shared by its tests, which read the library but add nothing to
  // it. The bundle and time zone come first, since the localized titles and the local hour depend
  // on them. The two small photos carry the latest dates, so a refresh that simply took the newest
  // photo would land outside largeIds and fail.
  static void SetUpTestSuite() {
    useWidgetBundleAndUtc();
    folder = new TempFolder();
    std::vector<fixture::Photo> photos;
    for (int i = 0; i < 12; ++i)
      photos.push_back(fixture::selfie("selfie" + std::to_string(i) + ".jpg", "2026:11:01 10:00:00", i));
    for (int i = 0; i < 5; ++i)
      photos.push_back(fixture::depthPhoto("depth" + std::to_string(i) + ".jpg", "2026:11:02 10:00:00", i));
    for (int i = 0; i < 12; ++i)
      photos.push_back(fixture::longExposure("long" + std::to_string(i) + ".jpg", "2026:11:03 10:00:00", i));
    for (int i = 0; i < 3; ++i)
      photos.push_back(
          fixture::plain("large" + std::to_string(i) + ".jpg", 3000, 2000, "2026:11:04 10:00:00", 100 + i));
    photos.push_back(fixture::plain("small0.jpg", 640, 480, "2026:11:05 10:00:00", 200));
    photos.push_back(fixture::plain("small1.jpg", 480, 640, "2026:11:06 10:00:00", 210));
    library = new fixture::Built(fixture::buildLibrary(*folder, photos));
    // Identifiers exist once the library is built, so the large photos are looked up by path
    // (photos/large0.jpg to photos/large2.jpg under the folder) and their identifiers kept for the
    // tests to compare with.
    for (int i = 0; i < 3; ++i)
      largeIds.insert(
          library->library->assetAtPath((folder->path() / ("photos/large" + std::to_string(i) + ".jpg")).string())
              .value()
              ->localIdentifier);
  }
  // The library goes before the folder that holds its files. The clock is process-wide, so the
  // time the last test set is undone here.
  static void TearDownTestSuite() {
    delete library;
    delete folder;
    foundation::Clock::useSystem();
  }

  // Static because GoogleTest makes a new fixture object for each test, while SetUpTestSuite and
  // TearDownTestSuite run without one.
  static TempFolder* folder;
  static fixture::Built* library;
  static std::set<std::string> largeIds;
};
TempFolder* HourRefresh::folder = nullptr;
fixture::Built* HourRefresh::library = nullptr;
std::set<std::string> HourRefresh::largeIds;

// A function rather than a constant: the strings must be looked up after the suite's setup has
// made the widget bundle the main one.
std::set<std::string> localizedTitles() {
  return {foundation::NSLocalizedString("Enhanced"), foundation::NSLocalizedString("Filtered")};
}

// Runs one refresh per case on a new manager and checks what the hour decides (theme line, title,
// body, relevance) apart from the photo, which follows the same rule at all these hours.
TEST_F(HourRefresh, EachHourSetsItsTheme) {
  struct Case {
    const char* time;
    const char* themeLine;  // "" for the generic hours
    std::string title;      // "" for one of the localized titles
    std::string body;
    float relevance;
  };
  // A lookup that finds no text gives back its key. Without this check the 09:00 case would also
  // pass for a manager that put the bare key "Save" in its body.
  const std::string save = foundation::NSLocalizedString("Save");
  ASSERT_NE(save, "Save") << "the bundle's strings should give \"Save\" a text";
  // The social theme is tried at 12:05, 15:00 and 20:59, while 13:10 and 17:45 lie between those
  // times and have themes of their own, so the hours cannot be treated as one plain range. The odd
  // minutes show that the theme holds within the hour and not just at its start.
  std::vector<Case> cases = {
      {"2026-12-18T11:30Z", "LAST SELFIE FILTERED - timeline", "", "Selfie", 110},
      {"2026-12-18T12:05Z", "SOCIAL TIME - timeline", "Social Time", "Share", 100},
      {"2026-12-18T15:00Z", "SOCIAL TIME - timeline", "Social Time", "Share", 100},
      {"2026-12-18T20:59Z", "SOCIAL TIME - timeline", "Social Time", "Share", 100},
      {"2026-12-18T13:10Z", "LAST PORTRAIT FILTERED - timeline", "", "Portrait", 80},
      {"2026-12-18T17:45Z", "LAST LONG EXPOSURE FILTERED - timeline", "", "Long Exposure", 70},
      {"2026-12-18T09:00Z", "", "", save, 90},
  };
  CurrentLibrary current(library->library);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    setTime(c.time);
    // A used manager would return at once, because its working flag stays set after a refresh; the
    // next case would then see the previous case's values.
    auto manager = std::make_shared<mySinglePhotoManagerWidget>();
    foundation::LogCapture capture;
    manager->metodoRefreshForHour();
    auto lines = capture.consoleLines();
    // An empty themeLine starts with the terminating zero, so this is false for the generic hour,
    // where the absence of all four theme prefixes is checked instead.
    if (*c.themeLine) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), c.themeLine);
    } else {
      for (const char* theme : {"LAST SELFIE", "SOCIAL TIME", "LAST PORTRAIT", "LAST LONG"})
        EXPECT_EQ(countStartingWith(lines, theme), 0u);
    }
    // An empty title means that either localized title will do; the test does not fix which one
    // the manager takes.
    if (c.title.empty())
      EXPECT_TRUE(localizedTitles().count(manager->title)) << manager->title;
    else
      EXPECT_EQ(manager->title, c.title);
    EXPECT_EQ(manager->body, c.body);
    EXPECT_TRUE(manager->bodyVisible);
    EXPECT_EQ(manager->relevance, c.relevance);
    // The generic refresh always decides the photo: one of the large ones, at 612.
    EXPECT_TRUE(largeIds.count(manager->myIdentifierPhotoSelected)) << manager->myIdentifierPhotoSelected;
    ASSERT_FALSE(manager->lastPhoto->isEmpty());
    // The 3000x2000 original is scaled to a width of 612 with its proportions kept: 612 * 2000 /
    // 3000 = 408.
    EXPECT_EQ(manager->lastPhoto->pixelWidth(), 612);
    EXPECT_EQ(manager->lastPhoto->pixelHeight(), 408);
    // The flag is still set once the refresh has finished. It marks the instance as used, which is
    // what makes a later call return early.
    EXPECT_EQ(manager->myBoolIsWorking.load(), true);
  }
}

TEST_F(HourRefresh, ASecondRefreshReturnsAtOnceWhateverTheHour) {
  CurrentLibrary current(library->library);
  setTime("2026-12-18T11:30Z");
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  manager->metodoRefreshForHour();
  auto photo = manager->lastPhoto;
  auto identifier = manager->myIdentifierPhotoSelected;
  auto title = manager->title;

  // At 12:05 a working refresh would set the body to "Share" and the relevance to 100. Finding
  // "Selfie" and 110 afterwards shows that the call returned before choosing a theme.
  setTime("2026-12-18T12:05Z");
  foundation::LogCapture capture;
  manager->metodoRefreshForHour();
  EXPECT_EQ(capture.consoleLines(), std::vector<std::string>{"return working"});
  EXPECT_EQ(manager->lastPhoto, photo);
  EXPECT_EQ(manager->myIdentifierPhotoSelected, identifier);
  EXPECT_EQ(manager->title, title);
  EXPECT_EQ(manager->body, "Selfie");
  EXPECT_EQ(manager->relevance, 110);
}

TEST_F(HourRefresh, AlbumSearchOverALargeAlbumPicksFromItThenTheGenericRefreshDecides) {
  CurrentLibrary current(library->library);
  setTime("2026-12-18T11:30Z");
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  foundation::LogCapture capture;
  manager->metodoRefreshForHour();
  auto lines = capture.consoleLines();
  // The lines in the order the steps run: theme, album search, the pick among the 12 selfies, then
  // the generic refresh, whose choice replaces that pick. Prefixes are compared because a line may
  // go on with further text.
  std::vector<std::string> prefixes = {"LAST SELFIE FILTERED - timeline",
                                       "Metodo Selfie Widget",
                                       "album: <PHFetchResult count=1>",
                                       "Enumerate object",
                                       "assets <PHFetchResult count=12>",
                                       "generic widget - post enumerate",
                                       "metodo Generi Widget"};
  // Stops the test on a different number of lines, since the loop below indexes both vectors by
  // the same position.
  ASSERT_EQ(lines.size(), prefixes.size()) << ::testing::PrintToString(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
}

TEST_F(HourRefresh, AlbumSearchOverASmallAlbumRunsTheGenericRefreshInstead) {
  CurrentLibrary current(library->library);
  setTime("2026-12-18T13:10Z");
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  foundation::LogCapture capture;
  manager->metodoRefreshForHour();
  auto lines = capture.consoleLines();
  EXPECT_EQ(countStartingWith(lines, "Enumerate object"), 1u);
  EXPECT_EQ(countStartingWith(lines, "assets"), 0u);
  // One run stands in for the pick from the five depth photos, and the other is the generic
  // refresh that ends a themed hour anyway. The missing "assets" line shows that the album's
  // photos were not drawn from.
  EXPECT_EQ(countStartingWith(lines, "metodo Generi Widget"), 2u);
}

// Host threads overlapping the first refresh: one reads the library, and every other waits
// for it and then finds its photo, not the initial empty fields.
TEST_F(HourRefresh, OverlappingCallsReadTheLibraryOnceAndAllSeeItsPhoto) {
  CurrentLibrary current(library->library);
  setTime("2026-12-18T09:00Z");
  constexpr int kThreads = 8;
  for (int round = 0; round < 5; ++round) {
    auto manager = std::make_shared<mySinglePhotoManagerWidget>();
    // The counter belongs to the process and has already grown in earlier rounds and tests, so the
    // difference is what counts.
    std::uint64_t before = photos::PHPhotoLibrary::fetchCount();
    foundation::LogCapture capture;
    std::atomic<int> ready{0};
    std::vector<std::string> seen(kThreads);
    std::vector<float> relevance(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        // Each thread reports in and spins until all eight have, so that the calls start close
        // together and really overlap. Thread timing varies, hence the five rounds, each with an
        // unused manager.
        ++ready;
        while (ready.load() < kThreads) {
        }
        manager->metodoRefreshForHour();
        // Each thread writes just its own element of vectors sized beforehand, so no lock is
        // needed; the joins make the results visible to the checks. A thread that returned too
        // early would record an empty string here.
        seen[t] = manager->lastPhoto->isEmpty() ? "" : manager->myIdentifierPhotoSelected;
        relevance[t] = manager->relevance;
      });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(photos::PHPhotoLibrary::fetchCount() - before, 1u);
    // With eight threads, one does the work and seven print this line. At 09:00 there is no album
    // search, so a single fetch serves them all.
    EXPECT_EQ(capture.count(foundation::LogChannel::console, "return working"), kThreads - 1u);
    EXPECT_EQ(capture.count(foundation::LogChannel::console, "metodo Generi Widget"), 1u);
    ASSERT_TRUE(largeIds.count(seen[0])) << "thread 0 saw \"" << seen[0] << "\"";
    EXPECT_EQ(seen, std::vector<std::string>(kThreads, seen[0]));
    EXPECT_EQ(relevance, std::vector<float>(kThreads, 90.0f));
  }
}

TEST_F(HourRefresh, GenericRefreshPicksLargePhotosAtRandom) {
  CurrentLibrary current(library->library);
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  std::set<std::string> picked;
  for (int i = 0; i < 30; ++i) {
    // Called directly, this picks again each time on the same instance, unlike the hour refresh,
    // so one manager is enough for all the draws.
    manager->metodoGenericWidget();
    picked.insert(manager->myIdentifierPhotoSelected);
  }
  EXPECT_EQ(picked, largeIds);  // 30 uniform draws among 3 miss one with probability < 1e-5
}

class SmallLibraries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useWidgetBundleAndUtc(); }
  void TearDown() override { foundation::Clock::useSystem(); }
  // A member, so each test gets a folder of its own and the libraries do not mix.
  TempFolder folder;
};

TEST_F(SmallLibraries, OnlySmallPhotosStillShowOneAtRandom) {
  std::vector<fixture::Photo> photos;
  for (int i = 0; i < 4; ++i)
    photos.push_back(fixture::plain("p" + std::to_string(i) + ".jpg", 300, 200,
                                    "2026:10:0" + std::to_string(i + 1) + " 10:00:00", 40 * i));
  auto built = fixture::buildLibrary(folder, photos);
  CurrentLibrary current(built.library);
  auto manager = std::make_shared<mySinglePhotoManagerWidget>();
  std::set<std::string> picked;
  for (int i = 0; i < 40; ++i) {
    manager->metodoGenericWidget();
    ASSERT_FALSE(manager->lastPhoto->isEmpty());
    EXPECT_EQ(manager->lastPhoto->pixelWidth(), 300);  // never enlarged to 612
    picked.insert(manager->myIdentifierPhotoSelected);
  }
  // Four photos are equally good candidates, so a fixed choice, such as the newest, would leave
  // one identifier after 40 calls. More than one is enough to show that the choice varies.
  EXPECT_GT(picked.size(), 1u);
  for (const auto& id : picked) EXPECT_TRUE(built.library->asset(id).value()) << id;
}

TEST_F(SmallLibraries, AnEmptyOrClosedLibraryLeavesNoPhoto) {
  struct Case {
    const char* name;
    bool withPhotos;
    int status;
    const char* time;
    float relevance;
  };
  // Status 3 is authorized and 2 is denied. The denied library holds a photo large enough to be
  // chosen, so an empty result there comes from the status and not from a lack of photos. The
  // relevance still follows the hour, 90 or 110, with no photo found.
  for (const Case& c : std::vector<Case>{{"empty, generic hour", false, 3, "2026-12-18T09:00Z", 90},
                                         {"empty, selfie hour", false, 3, "2026-12-18T11:30Z", 110},
                                         {"denied, generic hour", true, 2, "2026-12-18T09:00Z", 90}}) {
    SCOPED_TRACE(c.name);
    TempFolder own;
    std::vector<fixture::Photo> photos;
    if (c.withPhotos) photos.push_back(fixture::plain("p.jpg", 3000, 2000, "2026:10:01 10:00:00"));
    auto built = fixture::buildLibrary(own, photos, c.status);
    CurrentLibrary current(built.library);
    setTime(c.time);
    auto manager = std::make_shared<mySinglePhotoManagerWidget>();
    foundation::LogCapture capture;
    manager->metodoRefreshForHour();
    EXPECT_TRUE(manager->lastPhoto->isEmpty());
    EXPECT_EQ(manager->myIdentifierPhotoSelected, "");
    EXPECT_EQ(manager->relevance, c.relevance);
    EXPECT_TRUE(manager->bodyVisible);
    // At least one, not exactly one, because a themed hour can reach the generic refresh more than
    // once.
    EXPECT_GE(capture.count(foundation::LogChannel::console, "asset mancante set generic"), 1u);
  }
}

TEST(SharedManager, OneInstanceWithTheInitialValues) {
  auto& shared = mySinglePhotoManagerWidget::shared();
  EXPECT_EQ(shared, mySinglePhotoManagerWidget::shared());
  // The initial values are read from a new instance, since the shared one may already have been
  // used elsewhere in the process.
  mySinglePhotoManagerWidget fresh;
  EXPECT_EQ(fresh.limiteImg, 1000);
  EXPECT_EQ(fresh.myAssetsCameraRoll.count(), 0u);
  // The photo starts as an empty image and not as null, so it can be asked isEmpty() before any
  // refresh.
  ASSERT_TRUE(fresh.lastPhoto);
  EXPECT_TRUE(fresh.lastPhoto->isEmpty());
  EXPECT_EQ(fresh.myIdentifierPhotoSelected, "");
  EXPECT_FALSE(fresh.myBoolIsWorking.load());
  EXPECT_EQ(fresh.myWidgetType, 0);
  EXPECT_TRUE(fresh.bodyVisible);
  EXPECT_EQ(fresh.relevance, 80);
  EXPECT_FALSE(fresh.myBoolIsWorkingPredictive.load());
  EXPECT_TRUE(fresh.myDictURLParsato.empty());
  EXPECT_EQ(fresh.className(), "mySinglePhotoManagerWidget");
}

}  // namespace
