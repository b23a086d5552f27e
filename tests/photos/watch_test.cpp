// The library follows its folder while a watcher runs: photos copied in go in, deleted ones
// leave, in the folder and in folders made after the watcher started.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
  auto count = [&] { return built.library->countAssets(std::nullopt, false); };
  auto has = [&](const fs::path& file) { return built.library->assetAtPath(file.string()).has_value(); };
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

TEST(FolderWatcher, AFolderThatIsNotThereCannotBeWatched) {
  fixture::TempFolder folder;
  auto built = fixture::buildLibrary(folder, {});
  auto watcher = FolderWatcher::start(built.library, folder / "missing", {});
  ASSERT_FALSE(watcher);
  EXPECT_NE(watcher.error().message.find("not a folder"), std::string::npos) << watcher.error().message;
}

}  // namespace
