// The board's photo picker on a library of 10,000 photos, in a real window under Xvfb (see
// CMakeLists.txt): thumbnails appear in the grid at the top and again after scrolling to the end
// by keyboard, a photo is checked by a click and one at each end by Enter, and Ctrl+Return (Done)
// stores them as the library's limited-access selection with status 4. The UI thread's longest stall is printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "common/Installed.h"
#include "common/Shell.h"
#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "photos/Library.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 10'000;

bool waitFor(const std::function<bool()>& condition, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

using testshell::output;

// The thumbnails' four colours, one per derivative file.
constexpr std::uint8_t kColours[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 220}, {230, 210, 20}};

// How many of the four colours the window `id` shows over at least 1000 pixels.
int coloursShown(const std::string& id, const fs::path& dir) {
  fs::path shot = dir / "shot.png";
  std::system(("xwd -silent -id " + id + " | xwdtopnm 2>/dev/null | pnmtopng > " + shot.string()).c_str());
  auto image = imaging::decodeImageFile(shot);
  if (!image) return 0;
  int counts[4] = {0, 0, 0, 0};
  const auto& pixels = *(*image)->pixels();
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint8_t* p = pixels.row(y) + x * 4;
      for (int c = 0; c < 4; ++c)
        if (std::abs(p[0] - kColours[c][0]) + std::abs(p[1] - kColours[c][1]) + std::abs(p[2] - kColours[c][2]) < 30)
          ++counts[c];
    }
  return int(std::count_if(std::begin(counts), std::end(counts), [](int n) { return n >= 1000; }));
}

std::string identifier(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d/L0/001", i);
  return text;
}

class PhotoPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    bool tools = std::getenv("DISPLAY") && std::system("command -v xdotool xwd xwdtopnm pnmtopng >/dev/null") == 0;
    VELORA_REQUIRE_INSTALLED(tools, "xdotool, xwd, netpbm or an X display (Xvfb)");
    char pattern[] = "/tmp/photo-picker-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // 10,000 index rows over four small derivatives: the picker reads the index and the
    // derivatives only, so the originals need not exist.
    auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::create);
    ASSERT_TRUE(library.ok());
    fs::create_directories(dir / "library" / "Derivatives");
    for (int c = 0; c < 4; ++c) {
      auto pixels = std::make_shared<imaging::PixelBuffer>(160, 120);
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
          std::uint8_t* p = pixels->row(y) + x * 4;
          p[0] = kColours[c][0], p[1] = kColours[c][1], p[2] = kColours[c][2], p[3] = 255;
        }
      auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(pixels), 0.95);
      ASSERT_TRUE(jpeg.ok());
      ASSERT_TRUE(foundation::writeFileAtomically(derivative(c), std::span<const std::uint8_t>(*jpeg)).ok());
    }
    for (int i = 0; i < kPhotos; ++i) {
      photos::AssetRecord record;
      record.localIdentifier = identifier(i);
      record.mediaType = photos::PHAssetMediaTypeImage;
      record.pixelWidth = 4000, record.pixelHeight = 3000;
      record.creationDate = foundation::Date{1.7e9 + i * 60.0};  // newest last: shown first
      record.originalPath = (dir / "photos" / ("photo-" + std::to_string(i) + ".jpg")).string();
      record.derivativePath = derivative(i % 4).string();
      record.derivativeWidth = 160, record.derivativeHeight = 120;
      ASSERT_TRUE((*library)->storeAsset(record, {}).ok());
    }
  }
  void TearDown() override {
    if (pid > 0 && kill(pid, 0) == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  fs::path derivative(int c) const {
    return dir / "library" / "Derivatives" / ("colour-" + std::to_string(c) + ".jpg");
  }

  void start() {
    std::string library = (dir / "library").string();
    std::string out = (dir / "out.txt").string();
    char* argv[] = {const_cast<char*>(PHOTO_PICKER_WINDOW), library.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ASSERT_EQ(posix_spawn(&pid, PHOTO_PICKER_WINDOW, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  std::string said() const {
    std::ifstream in(dir / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void keys(const std::string& id, const std::string& keys) {
    std::system(
        ("xdotool windowfocus --sync " + id + " >/dev/null 2>&1; xdotool key --delay 20 " + keys + " >/dev/null 2>&1")
            .c_str());
  }

  fs::path dir;
  pid_t pid = -1;
};

TEST_F(PhotoPicker, ScrollsTenThousandPhotosLoadingThumbnailsAndStoresTheCheckedOnes) {
  start();
  std::string picker;
  ASSERT_TRUE(waitFor(
      [&] {
        return !(picker = output("xdotool search --onlyvisible --name '^Select Photos$' 2>/dev/null | head -1"))
                    .empty();
      },
      15));
  // The first rows' thumbnails come in. The waits are long because a sanitizer build on a busy
  // machine may still be working through the keys when the wait starts; a pass comes as soon as
  // the thumbnails show.
  EXPECT_TRUE(waitFor([&] { return coloursShown(picker, dir) == 4; }, 45)) << "no thumbnails at the top";

  // The newest photo (focused first) is checked by Enter, the second by a click; then through
  // the grid a page at a time, to its end, where the oldest is checked.
  keys(picker, "Return");
  std::system(
      ("xdotool mousemove --window " + picker + " 182 140 click 1 mousemove --window " + picker + " 700 40").c_str());
  std::string pages;
  for (int i = 0; i < 60; ++i) pages += " Page_Down";
  keys(picker, pages);
  keys(picker, "End Return");
  EXPECT_TRUE(waitFor([&] { return coloursShown(picker, dir) == 4; }, 45)) << "no thumbnails at the end";

  keys(picker, "ctrl+Return");
  int status = -1, raw = 0;
  ASSERT_TRUE(waitFor([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, 15)) << said();
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  pid = -1;
  EXPECT_EQ(status, 0);
  EXPECT_NE(said().find("answered: \n"), std::string::npos) << said();

  auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::existing);
  ASSERT_TRUE(library.ok());
  EXPECT_EQ((*library)->authorizationStatus().value(), 4);
  photos::AssetQuery query;
  query.onlyLimitedSelection = true;
  auto chosen = (*library)->assets(query);
  ASSERT_TRUE(chosen.ok());
  std::set<std::string> identifiers;
  for (const auto& asset : *chosen) identifiers.insert(asset.localIdentifier);
  EXPECT_EQ(identifiers, (std::set<std::string>{identifier(kPhotos - 1), identifier(kPhotos - 2), identifier(0)}));
  std::printf("%s", said().c_str());
}

TEST_F(PhotoPicker, EscapeChangesNothing) {
  start();
  std::string picker;
  ASSERT_TRUE(waitFor(
      [&] {
        return !(picker = output("xdotool search --onlyvisible --name '^Select Photos$' 2>/dev/null | head -1"))
                    .empty();
      },
      15));
  EXPECT_TRUE(waitFor([&] { return coloursShown(picker, dir) == 4; }, 15));
  keys(picker, "Return Escape");
  EXPECT_TRUE(
      waitFor([&] { return output("xdotool search --onlyvisible --name '^Select Photos$' 2>/dev/null").empty(); }, 5));
  EXPECT_EQ(said().find("answered"), std::string::npos);
  auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::existing);
  ASSERT_TRUE(library.ok());
  EXPECT_EQ((*library)->authorizationStatus().value(), 0);
  EXPECT_EQ((*library)->countAssets(std::nullopt, true).value(), 0);
}

}  // namespace
