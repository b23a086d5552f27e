/*
 * Tests the lock screen widget from library to drawn text, and its timeline and declaration.
 * CountsLibrary builds a temporary photo library on disk and makes it the process-wide one;
 * textsDrawn then lays out the entry view and returns the strings it shows. Clock, system version,
 * preferred languages, main bundle and library path are all global state, so a test has to set
 * what it depends on before drawing or asking for a timeline.
 */
#include "LockscreenWidget/Lockscreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LockscreenWidget/LockProvider.h"
#include "LockscreenWidget/LockscreenEntryView.h"
#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Locale.h"
#include "photos/Library.h"
#include "photos/PHAsset.h"
#include "photos/PHFetchOptions.h"
#include "photos/PHPhotoLibrary.h"
#include "views/Layout.h"
#include "widgets/Family.h"
#include "widgets/SystemVersion.h"

namespace fs = std::filesystem;

namespace {

// A library whose index holds `images` images and `videos` videos (records only: the view
// counts, it never loads pixels), with the given authorization status.
class CountsLibrary {
 public:
  CountsLibrary(int images, int videos, int status) {
    // The process id keeps test processes running side by side apart, and the serial number
    // separates several libraries within one process.
    folder_ = fs::temp_directory_path() / ("lockscreen-" + std::to_string(getpid()) + "-" + std::to_string(serial_++));
    auto library = photos::Library::open(folder_, photos::Library::OpenMode::create);
    EXPECT_TRUE(library) << (library ? "" : library.error().message);
    if (!library) return;
    auto store = [&](int n, int mediaType, const char* tag) {
      for (int i = 0; i < n; ++i) {
        photos::AssetRecord record;
        char identifier[64];
        // Media type and index together make the identifier unique. The fourth video, type 2 and
        // index 3, becomes "00000002-0000-4000-8000-000000000003/L0/001", which fits the 64-byte
        // buffer.
        std::snprintf(identifier, sizeof identifier, "%08d-0000-4000-8000-%012d/L0/001", mediaType, i);
        record.localIdentifier = identifier;
        record.mediaType = mediaType;
        record.pixelWidth = 640;
        record.pixelHeight = 480;
        record.creationDate = foundation::Date{1.7e9 + i};
        record.originalPath = (folder_ / (std::string(tag) + std::to_string(i))).string();
        // A failed ASSERT only leaves the lambda, not the constructor, so the steps after it still
        // run.
        ASSERT_TRUE((*library)->storeAsset(record, {}));
      }
    };
    store(images, photos::PHAssetMediaTypeImage, "image");
    store(videos, photos::PHAssetMediaTypeVideo, "video");
    EXPECT_TRUE((*library)->setAuthorizationStatus(status));
    // Comes last, so the view can't be pointed at this library before its records and status are
    // stored.
    photos::PHPhotoLibrary::setLibraryPath(folder_);
  }
  ~CountsLibrary() {
    // The shared path is reset before the folder is deleted, so it doesn't keep naming a folder
    // that is gone.
    photos::PHPhotoLibrary::setLibraryPath({});
    fs::remove_all(folder_);
  }

 private:
  static inline int serial_ = 0;
  fs::path folder_;
};

class LockscreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The tests compare drawn text with English strings, so the language is fixed instead of taken
    // from the machine.
    foundation::Locale::setPreferredLanguages({"en-US"});
    foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(WIDGET_BUNDLE_DIR));
  }
  // Restores version 17 even when a fatal check ends a test while 16 is set.
  void TearDown() override { (void)widgets::setSystemVersion(17); }

  static std::vector<std::string> textsDrawn(widgets::WidgetFamily family) {
    // Builds a fresh view on each call, with the family's own size as the layout area. Strings
    // come back in layout order, which is why the expected lists put photos before videos.
    views::AnyView view = LockscreenEntryView{LockSimpleEntry{foundation::Clock::now()}}.body();
    views::LayoutResult result = views::layout(view, widgets::metrics(family).size);
    EXPECT_FALSE(result.error) << result.error.value_or("");
    std::vector<std::string> texts;
    for (const views::Element& element : result.elements)
      if (element.text) texts.push_back(*element.text);
    return texts;
  }
};

TEST_F(LockscreenTest, CountsPhotosAndVideosInDecimalWithoutGrouping) {
  CountsLibrary library(1234, 56, 3);
  // 1234 is large enough to show a thousands separator: "1,234" would fail here.
  for (auto family : {widgets::WidgetFamily::accessoryRectangular, widgets::WidgetFamily::accessoryInline,
                      widgets::WidgetFamily::systemSmall})
    EXPECT_EQ(textsDrawn(family), (std::vector<std::string>{"1234", "56"})) << widgets::familyName(family);
}

TEST_F(LockscreenTest, CountsAreReadAtEveryDrawing) {
  CountsLibrary empty(0, 0, 3);
  EXPECT_EQ(textsDrawn(widgets::WidgetFamily::systemSmall), (std::vector<std::string>{"0", "0"}));
  // The second library takes over the shared path while the first still exists. A count remembered
  // from the first drawing would show "0" again.
  CountsLibrary some(3, 1, 3);
  EXPECT_EQ(textsDrawn(widgets::WidgetFamily::systemSmall), (std::vector<std::string>{"3", "1"}));
}

// The view counts through the index; the number must be the one the fetch would give.
TEST_F(LockscreenTest, IndexCountEqualsTheFetchCount) {
  // 150 and 20 lie on either side of the limit of 100 used below, so the limit cuts the images to
  // 100 and leaves the videos at 20.
  CountsLibrary library(150, 20, 3);
  auto withLimit = [](std::size_t limit) {
    photos::PHFetchOptions options;
    options.setFetchLimit(limit);
    return options;
  };
  auto withPredicate = [](long long type) {
    photos::PHFetchOptions options;
    options.setPredicate(photos::NSPredicate::predicateWithFormat("mediaType == %d", {type}));
    return options;
  };
  struct Case {
    const char* what;
    int mediaType;
    photos::PHFetchOptions options;
    std::size_t expected;
  };
  // The predicate narrows the requested type and doesn't replace it: asking for type 1 with a
  // predicate for type 2 matches nothing. Type 9 has no records and gives 0, not an error.
  for (const Case& c : {Case{"images", 1, {}, 150}, Case{"videos", 2, {}, 20}, Case{"limit", 1, withLimit(100), 100},
                        Case{"limit above", 2, withLimit(100), 20}, Case{"same type", 2, withPredicate(2), 20},
                        Case{"other type", 1, withPredicate(2), 0}, Case{"no such type", 9, {}, 0}}) {
    EXPECT_EQ(photos::PHAsset::countAssetsWithMediaType(c.mediaType, c.options), c.expected) << c.what;
    EXPECT_EQ(photos::PHAsset::fetchAssetsWithMediaType(c.mediaType, c.options).count(), c.expected) << c.what;
  }
}

TEST_F(LockscreenTest, WithoutFullAccessAsksForTheCameraRoll) {
  // Leaves out 3, the full-access status the counting tests use. Status 4, limited access, is
  // treated like no access, so the counts 5 and 2 must not appear.
  for (int status : {0, 1, 2, 4}) {
    CountsLibrary library(5, 2, status);
    EXPECT_EQ(textsDrawn(widgets::WidgetFamily::accessoryRectangular),
              std::vector<std::string>{"Allow access to your camera roll"})
        << "status " << status;
  }
}

TEST_F(LockscreenTest, TimelinePacesFifteenRedrawsAMinuteApartThenAsksAtTheEnd) {
  // Freezes the clock so that dates can be compared exactly.
  foundation::Clock::set(foundation::Date{1'766'102'400});  // 2025-12-19 00:00 UTC
  std::vector<widgets::Timeline<LockSimpleEntry>> timelines;
  // The callback collects into a vector, so a size of 1 proves that it ran exactly once and before
  // getTimeline returned.
  LockProvider().getTimeline({}, [&](widgets::Timeline<LockSimpleEntry> timeline) { timelines.push_back(timeline); });
  ASSERT_EQ(timelines.size(), 1u);
  const auto& timeline = timelines.front();
  ASSERT_EQ(timeline.entries.size(), 15u);
  // Entry 0 is due right now and entry 14 after 14 * 60 = 840 seconds. The atEnd policy then asks
  // for a new timeline once the entries are used up.
  for (std::size_t k = 0; k < timeline.entries.size(); ++k)
    EXPECT_EQ(timeline.entries[k].date.secondsSince1970, 1'766'102'400 + 60.0 * k);
  EXPECT_EQ(timeline.policy.kind(), widgets::TimelineReloadPolicy::Kind::atEnd);

  std::vector<LockSimpleEntry> snapshots;
  LockProvider().getSnapshot({}, [&](LockSimpleEntry entry) { snapshots.push_back(entry); });
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].date, foundation::Clock::now());
  EXPECT_EQ(LockProvider().placeholder({}).date, foundation::Clock::now());
  foundation::Clock::useSystem();
}

TEST_F(LockscreenTest, DeclarationByVersion) {
  // The version is set before body() is called, because the margin setting depends on it: 16
  // leaves the margins on, 17 turns them off. Everything else must be the same for both.
  for (int version : {16, 17}) {
    ASSERT_TRUE(widgets::setSystemVersion(version));
    widgets::WidgetConfiguration configuration = Lockscreen().body();
    EXPECT_EQ(configuration.kind(), "Lockscreen");
    EXPECT_EQ(configuration.displayName(), "Camera Roll");
    EXPECT_EQ(configuration.descriptionText(), "How many photos and videos your library holds.");
    EXPECT_EQ(configuration.families(), (std::vector<widgets::WidgetFamily>{widgets::WidgetFamily::accessoryRectangular,
                                                                            widgets::WidgetFamily::accessoryInline,
                                                                            widgets::WidgetFamily::systemSmall}));
    EXPECT_EQ(configuration.marginsDisabled(), version >= 17) << version;
  }
}

}  // namespace
