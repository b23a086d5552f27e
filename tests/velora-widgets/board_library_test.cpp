// The board and its library: changes made to the photo library while the board runs (an
// import, an "Allow") reach every widget within seconds, and the extension process comes and
// goes with its work. A real board under Xvfb with a private session bus (see CMakeLists.txt);
// what each widget was sent back is read from the board's trace (VELORA_WIDGETS_TRACE).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "BoardProcess.h"
#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "photos/Library.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using boardtest::run;
using boardtest::slurp;
using boardtest::waitFor;

// The three widgets of the extension, one of each.
const json kEveryWidget = {{{"kind", "Velora_widget"}, {"family", "systemSmall"}},
                           {{"kind", "PredictiveFilters"}, {"family", "systemMedium"}},
                           {{"kind", "Lockscreen"}, {"family", "accessoryRectangular"}}};

class BoardLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/board-library-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "config" / "velora");
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "photos");
  }
  void TearDown() override {
    stop();
    fs::remove_all(dir);
  }

  fs::path library() const { return dir / "library"; }
  void setLibraryStatus(int status) {
    auto opened = photos::Library::open(library(), photos::Library::OpenMode::create);
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE((*opened)->setAuthorizationStatus(status).ok());
  }
  // `count` photos as large as the predictive widget's choice asks (3000 pixels on a side):
  // one picture, encoded once, each file told apart by a byte after its end (the importer
  // keeps one asset for identical files).
  void writePhotos(int count) {
    auto pixels = std::make_shared<imaging::PixelBuffer>(3000, 2000);
    for (std::size_t b = 0; b < pixels->bytes.size(); b += 4) {
      pixels->bytes[b] = static_cast<std::uint8_t>(b / 4 % 3000 / 12);
      pixels->bytes[b + 1] = 140;
      pixels->bytes[b + 2] = 90;
      pixels->bytes[b + 3] = 255;
    }
    auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(pixels), 0.8);
    ASSERT_TRUE(jpeg.ok());
    for (int i = 0; i < count; ++i) {
      std::vector<std::uint8_t> bytes = *jpeg;
      bytes.push_back(static_cast<std::uint8_t>(i));
      fs::path file = dir / "photos" / ("photo" + std::to_string(i) + ".jpg");
      ASSERT_TRUE(foundation::writeFileAtomically(file, std::span<const std::uint8_t>(bytes)).ok());
    }
  }
  int photoLibrary(const std::string& arguments) {
    return run(std::string(PHOTO_LIBRARY) + " --library " + library().string() + " " + arguments + " >/dev/null 2>&1");
  }
  void writeBoard(const json& widgets) {
    ASSERT_TRUE(foundation::writeFileAtomically(dir / "config" / "velora" / "board.json",
                                                json{{"version", 1}, {"widgets", widgets}}.dump())
                    .ok());
  }

  void start(const fs::path& module, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--module", module.string(), "--library", library().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    pid = boardtest::startBoard(dir, arguments);
    ASSERT_GT(pid, 0);
  }
  void stop() { boardtest::stopBoard(pid); }
  std::string errors() const { return slurp(dir / "stderr"); }

  // The outcome lines of the trace for `kind`, in order.
  std::vector<std::string> outcomesOf(const std::string& kind) const {
    std::vector<std::string> lines;
    std::istringstream text(errors());
    for (std::string line; std::getline(text, line);)
      if (line.find("from the extension: the timeline request of " + kind + " ") != std::string::npos)
        lines.push_back(line);
    return lines;
  }
  // Whether the last outcome of `kind` opens a photo of the library.
  bool showsAPhoto(const std::string& kind) const {
    auto lines = outcomesOf(kind);
    return !lines.empty() && lines.back().find("Velora://") != std::string::npos;
  }
  // The extension processes the board started, in order.
  std::vector<int> processes() const {
    std::vector<int> pids;
    static const std::regex started("started the widget extension \\(process ([0-9]+)\\)");
    std::string text = errors();
    for (std::sregex_iterator match(text.begin(), text.end(), started), end; match != end; ++match)
      pids.push_back(std::stoi((*match)[1]));
    return pids;
  }

  // Waits until every widget has been drawn once, then gives how many outcomes each had.
  std::map<std::string, std::size_t> drawnOnce() {
    std::map<std::string, std::size_t> counts;
    EXPECT_TRUE(waitFor(
        [&] {
          for (const auto& widget : kEveryWidget)
            if (outcomesOf(widget["kind"]).empty()) return false;
          return true;
        },
        20))
        << errors();
    for (const auto& widget : kEveryWidget) counts[widget["kind"]] = outcomesOf(widget["kind"]).size();
    return counts;
  }
  // After a change: within 5 s the main and predictive widgets show a photo and the lock-screen
  // widget is drawn anew.
  void expectEveryWidgetRedrawnWithPhotos(const std::map<std::string, std::size_t>& before) {
    bool redrawn = waitFor(
        [&] {
          return showsAPhoto("Velora_widget") && showsAPhoto("PredictiveFilters") &&
                 outcomesOf("Lockscreen").size() > before.at("Lockscreen");
        },
        5);
    EXPECT_TRUE(redrawn) << errors();
  }

  fs::path dir;
  pid_t pid = 0;
};

TEST_F(BoardLibrary, PhotosImportedFromOutsideReachEveryWidget) {
  setLibraryStatus(3);
  writePhotos(20);
  writeBoard(kEveryWidget);
  start(VELORA_WIDGET_MODULE);
  auto before = drawnOnce();
  EXPECT_FALSE(showsAPhoto("Velora_widget")) << errors();  // an empty library has none to show
  ASSERT_EQ(photoLibrary("import " + (dir / "photos").string()), 0);
  expectEveryWidgetRedrawnWithPhotos(before);
  // The process the change retired has ended and been reaped: a zombie would still take a signal.
  const int retired = processes().at(0);
  EXPECT_TRUE(waitFor([&] { return ::kill(retired, 0) != 0; }, 5)) << "process " << retired << " is still there";
  // The extension's own log (its choice of photos) goes to GLib's log, not the board's output.
  EXPECT_EQ(slurp(dir / "stdout").find("Array of Asset"), std::string::npos) << slurp(dir / "stdout");
  EXPECT_EQ(errors().find("Array of Asset"), std::string::npos) << "written without G_MESSAGES_DEBUG";
}

TEST_F(BoardLibrary, AccessAllowedFromOutsideReachesEveryWidget) {
  setLibraryStatus(0);
  writePhotos(20);
  ASSERT_EQ(photoLibrary("import " + (dir / "photos").string()), 0);
  writeBoard(kEveryWidget);
  start(VELORA_WIDGET_MODULE);
  auto before = drawnOnce();
  EXPECT_FALSE(showsAPhoto("Velora_widget")) << errors();  // not allowed yet
  ASSERT_EQ(photoLibrary("authorize 3"), 0);
  expectEveryWidgetRedrawnWithPhotos(before);
}

// On a clock 60 times as fast, the test widget asks again every 4 s of real time; the process,
// idle for 1 s, ends between those reloads and a new one answers the next.
TEST_F(BoardLibrary, TheExtensionProcessEndsWhenIdleAndComesBackForTheNextReload) {
  setLibraryStatus(3);
  writeBoard({{{"kind", "Counter"}, {"family", "systemSmall"}}});
  start(fs::path(BOARD_TEST_EXTENSIONS_DIR) / "BoardTestWidgets.so",
        {"--now", "@1797600000", "--speed", "60", "--extension-idle", "1"});
  ASSERT_TRUE(waitFor([&] { return !outcomesOf("Counter").empty(); }, 20)) << errors();
  int first = processes().at(0);
  EXPECT_TRUE(waitFor([&] { return ::kill(first, 0) != 0; }, 3)) << "the first process is still running";
  ASSERT_TRUE(waitFor([&] { return processes().size() >= 2 && outcomesOf("Counter").size() >= 2; }, 10)) << errors();
  EXPECT_NE(processes()[1], first);
  EXPECT_EQ(errors().find("the widget extension stopped"), std::string::npos) << errors();
  EXPECT_EQ(errors().find("Unavailable"), std::string::npos) << errors();
}

// A parameter far too long to send is refused at once with the reason; the extension process
// is not stopped as hung for it, and the other widgets are drawn.
TEST_F(BoardLibrary, AParameterTooLongToSendIsRefusedAtOnceWithTheReason) {
  setLibraryStatus(3);
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}, {"parameters", {{"slots", std::string(300000, '7')}}}},
              {{"kind", "Counter"}, {"family", "systemSmall"}}});
  start(fs::path(BOARD_TEST_EXTENSIONS_DIR) / "BoardTestWidgets.so", {"--timeout", "3"});
  ASSERT_TRUE(waitFor([&] { return errors().find("Slots systemSmall: ") != std::string::npos; }, 10)) << errors();
  EXPECT_NE(errors().find("\"slots\" is 300006 bytes long"), std::string::npos) << errors();
  EXPECT_TRUE(waitFor([&] { return !outcomesOf("Counter").empty(); }, 10)) << errors();
  std::this_thread::sleep_for(std::chrono::seconds(4));  // past the timeout
  EXPECT_EQ(errors().find("did not return"), std::string::npos) << errors();
  EXPECT_EQ(processes().size(), 1u) << errors();
}

}  // namespace
