// The import run many times over, as separate processes the way people run it: photos with
// EXIF and XMP (depth maps, front cameras), PNG and HEIC, read by several workers at once.
// Every run must finish, cleanly, with every photo in. VELORA_IMPORT_STRESS_RUNS sets the
// count (a few seconds' worth by default; hundreds or thousands by hand).
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "photos/LibraryFixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

int runsWanted() {
  const char* text = std::getenv("VELORA_IMPORT_STRESS_RUNS");
  int runs = text ? std::atoi(text) : 0;
  return runs > 0 ? runs : 32;
}

// Runs one import of `photos` into a new library; its exit status, or -signal when it died.
int importOnce(const fs::path& tool, const fs::path& photos, const fs::path& library) {
  std::vector<std::string> arguments{tool.string(), "import", photos.string(), "--library", library.string(), "--json"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1000;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ImportStress, ManyImportsInARowAllFinishCleanly) {
  const char* build = std::getenv("VELORA_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "VELORA_BUILD_DIR names the build with bin/photo-library";
  fs::path tool = fs::path(build) / "bin/photo-library";

  fixture::TempFolder folder;
  fs::path photos = folder / "photos";
  std::size_t expected = 0;
  for (int i = 0; i < 6; ++i) {
    std::string date = fmt::format("2026:02:{:02} 10:00:00", i + 1);
    fixture::writePhoto(photos / fmt::format("depth{}.jpg", i), fixture::depthPhoto("d", date, 10 + i));
    fixture::writePhoto(photos / fmt::format("selfie{}.jpg", i), fixture::selfie("s", date, 40 + i));
    fixture::writePhoto(photos / fmt::format("night{}.jpg", i), fixture::longExposure("n", date, 70 + i));
    expected += 3;
    if (fixture::writePhoneHeic(photos / fmt::format("IMG_{}.HEIC", i), date, "+01:00", "Phone front camera", true))
      ++expected;
  }

  const int runs = runsWanted();
  std::atomic<int> next{0};
  std::vector<std::string> failures(static_cast<std::size_t>(runs));
  auto work = [&] {
    for (int run; (run = next++) < runs;) {
      fs::path library = folder / fmt::format("library{}", run);
      int status = importOnce(tool, photos, library);
      if (status != 0) {
        failures[static_cast<std::size_t>(run)] =
            status < 0 ? fmt::format("killed by signal {}", -status) : fmt::format("exit status {}", status);
        continue;
      }
      auto opened = photos::Library::open(library, photos::Library::OpenMode::existing);
      if (!opened)
        failures[static_cast<std::size_t>(run)] = opened.error().message;
      else if (auto count = (*opened)->countAssets(std::nullopt, false).value();
               count != static_cast<std::int64_t>(expected))
        failures[static_cast<std::size_t>(run)] = fmt::format("{} of {} photos in", count, expected);
      std::error_code ec;
      fs::remove_all(library, ec);
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  for (int run = 0; run < runs; ++run)
    EXPECT_TRUE(failures[static_cast<std::size_t>(run)].empty()) << "run " << run << ": " << failures[run];
}

}  // namespace
