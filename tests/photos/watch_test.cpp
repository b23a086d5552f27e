// The library follows its folder while a watcher runs: photos copied in go in, deleted ones
// leave, in the folder and in folders made after the watcher started.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ThreadAnnotations.h"
#include "photos/FolderWatcher.h"
#include "photos/LibraryFixture.h"

using namespace photos;
namespace fs = std::filesystem;

namespace {

// Polls `condition` until it holds or `limit` has passed; whether it held.
template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(FolderWatcher, PhotosCopiedInGoInAndDeletedOnesLeave) {
  fixture::TempFolder folder;
  auto built = fixture::buildLibrary(folder, {fixture::plain("first.jpg", 40, 30, "2026:01:01 10:00:00", 10)});
  fs::path photos = folder / "photos";
  fixture::writePhoto(folder / "scratch/new.jpg", fixture::plain("new.jpg", 40, 30, "2026:01:02 10:00:00", 20));
  fixture::writePhoto(folder / "scratch/deep.jpg", fixture::plain("deep.jpg", 40, 30, "2026:01:03 10:00:00", 30));
  // Already in the folder but not yet in the index: the first update brings it in.
  fixture::writePhoto(photos / "before.jpg", fixture::plain("before.jpg", 40, 30, "2026:01:04 10:00:00", 40));

  std::atomic<int> updates{0};
  FolderWatcher::Options options;
  auto watcher =
      FolderWatcher::start(built.library, photos, options, [&](const foundation::Result<ImportSummary>& summary) {
        EXPECT_TRUE(summary) << summary.error().message;
        ++updates;
      });
  ASSERT_TRUE(watcher) << watcher.error().message;
  auto count = [&] { return built.library->countAssets(std::nullopt, false).value(); };
  auto has = [&](const fs::path& file) { return built.library->assetAtPath(file.string()).value().has_value(); };
  ASSERT_TRUE(eventually([&] { return updates > 0; }));
  EXPECT_TRUE(has(photos / "before.jpg"));

  fs::copy_file(folder / "scratch/new.jpg", photos / "new.jpg");
  EXPECT_TRUE(eventually([&] { return has(photos / "new.jpg"); }));

  fs::create_directories(photos / "2026/january");
  fs::copy_file(folder / "scratch/deep.jpg", photos / "2026/january/deep.jpg");
  EXPECT_TRUE(eventually([&] { return has(photos / "2026/january/deep.jpg"); }));
  EXPECT_EQ(count(), 4);
  EXPECT_EQ((*watcher)->watchedFolders(), 3u);

  fs::remove(photos / "new.jpg");
  EXPECT_TRUE(eventually([&] { return !has(photos / "new.jpg"); }));
  fs::remove_all(photos / "2026");
  EXPECT_TRUE(eventually([&] { return count() == 2; }));
  watcher->reset();  // stops; nothing runs after this
}

// While the watch runs, the folder is moved away and its name given to a link to a folder
// outside, or to another folder. The watch keeps to the folder it was started on: nothing
// of what the name means now is imported, the assets of the moved folder stay, and each
// update says why it did nothing.
TEST(FolderWatcher, ARootSwappedUnderItsNameIsNotFollowed) {
  struct Case {
    const char* name;
    bool link;
    const char* message;
  };
  const Case cases[] = {
      {"a link in its place", true, "has become a symbolic link to "},
      {"another folder in its place", false, "is another folder now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempFolder folder;
    auto built = fixture::buildLibrary(folder, {fixture::plain("kept.jpg", 40, 30, "2026:01:01 10:00:00", 10)});
    const fs::path photos = folder / "photos", outside = folder / "outside";
    fixture::writePhoto(outside / "stranger.jpg", fixture::plain("stranger.jpg", 40, 30, "2026:01:02 10:00:00", 90));

    struct Errors {
      foundation::Mutex mutex;
      std::vector<std::string> messages GUARDED_BY(mutex);
    } errors;
    std::atomic<int> updates{0};
    auto watcher =
        FolderWatcher::start(built.library, photos, {}, [&](const foundation::Result<ImportSummary>& summary) {
          if (!summary) {
            foundation::MutexLock lock(errors.mutex);
            errors.messages.push_back(summary.error().message);
          }
          ++updates;
        });
    ASSERT_TRUE(watcher) << watcher.error().message;
    ASSERT_TRUE(eventually([&] { return updates > 0; }));
    auto has = [&](const fs::path& file) { return built.library->assetAtPath(file.string()).value().has_value(); };
    ASSERT_TRUE(has(photos / "kept.jpg"));

    const int before = updates;
    fs::rename(photos, folder / "photos.moved");
    if (c.link) {
      fs::create_directory_symlink(outside, photos);
    } else {
      fs::rename(outside, photos);
    }
    ASSERT_TRUE(eventually([&] { return updates > before; }));
    // Changes under the name go on being refused.
    fixture::writePhoto(photos / "later.jpg", fixture::plain("later.jpg", 40, 30, "2026:01:03 10:00:00", 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    EXPECT_TRUE(has(photos / "kept.jpg"));
    EXPECT_FALSE(has(photos / "stranger.jpg"));
    EXPECT_FALSE(has(photos / "later.jpg"));
    EXPECT_EQ(built.library->countAssets(std::nullopt, false).value(), 1);
    foundation::MutexLock lock(errors.mutex);
    EXPECT_TRUE(std::any_of(errors.messages.begin(), errors.messages.end(), [&](const std::string& error) {
      return error.find(c.message) != std::string::npos;
    })) << (errors.messages.empty() ? "no update said why" : errors.messages.back());
    watcher->reset();
  }
}

TEST(FolderWatcher, AFolderThatIsNotThereCannotBeWatched) {
  fixture::TempFolder folder;
  auto built = fixture::buildLibrary(folder, {});
  auto watcher = FolderWatcher::start(built.library, folder / "missing", {});
  ASSERT_FALSE(watcher);
  EXPECT_NE(watcher.error().message.find("not a folder"), std::string::npos) << watcher.error().message;
}

}  // namespace
