// The board in a real window: run under Xvfb with a private session bus (see CMakeLists.txt).
// Each test starts velora-widgets on a temporary config, data home and library, reads the
// screen back with xwd and drives the pointer with xdotool.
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
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "BoardProcess.h"
#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "photos/Library.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kTestModule = fs::path(BOARD_TEST_EXTENSIONS_DIR) / "BoardTestWidgets.so";
const std::string kNow = "@1797600000";

using boardtest::run;
using boardtest::slurp;
using boardtest::waitFor;

// The root window's pixels, RGB.
struct Screen {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

Screen screenshot() {
  Screen screen;
  FILE* pipe = popen("xwd -root -silent | xwdtopnm 2>/dev/null", "r");
  if (!pipe) return screen;
  int maxValue = 0;
  // xwdtopnm writes 16-bit samples (v * 257) when a window with an alpha visual is shown.
  if (std::fscanf(pipe, "P6 %d %d %d", &screen.width, &screen.height, &maxValue) == 3 &&
      (maxValue == 255 || maxValue == 65535)) {
    std::fgetc(pipe);
    std::size_t samples = static_cast<std::size_t>(screen.width) * screen.height * 3;
    std::size_t width = maxValue == 255 ? 1 : 2;
    std::vector<std::uint8_t> raw(samples * width);
    if (std::fread(raw.data(), 1, raw.size(), pipe) == raw.size()) {
      screen.rgb.resize(samples);
      for (std::size_t i = 0; i < samples; ++i) screen.rgb[i] = raw[i * width];
    }
  }
  pclose(pipe);
  return screen;
}

// Where the opaque pixels of `picture` appear on the screen exactly, if anywhere.
std::optional<std::pair<int, int>> find(const Screen& screen, const imaging::UIImage& picture) {
  const auto& pixels = *picture.pixels();
  int w = pixels.width, h = pixels.height;
  std::vector<std::pair<int, int>> opaque;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixels.row(y)[x * 4 + 3] == 255) opaque.emplace_back(x, y);
  if (opaque.empty() || screen.rgb.empty()) return std::nullopt;
  auto [px, py] = opaque[opaque.size() / 2];
  const std::uint8_t* probe = pixels.row(py) + px * 4;
  for (int y = 0; y + h <= screen.height; ++y)
    for (int x = 0; x + w <= screen.width; ++x) {
      const std::uint8_t* s = screen.at(x + px, y + py);
      if (s[0] != probe[0] || s[1] != probe[1] || s[2] != probe[2]) continue;
      bool same = true;
      for (auto [ox, oy] : opaque) {
        const std::uint8_t* want = pixels.row(oy) + ox * 4;
        const std::uint8_t* got = screen.at(x + ox, y + oy);
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
          same = false;
          break;
        }
      }
      if (same) return std::pair{x, y};
    }
  return std::nullopt;
}

class BoardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/board-window-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "config" / "velora");
    fs::create_directories(dir / "data" / "applications");
    // A handler for the test links' scheme, found by GIO in the temporary data home.
    fs::path handler = dir / "handler.sh";
    std::ofstream(handler) << "#!/bin/sh\necho \"$1\" >> " << (dir / "opened").string() << "\n";
    fs::permissions(handler, fs::perms::owner_all);
    std::ofstream(dir / "data" / "applications" / "board-test-handler.desktop")
        << "[Desktop Entry]\nType=Application\nName=Board test handler\nNoDisplay=true\n"
        << "Exec=" << handler.string() << " %u\nMimeType=x-scheme-handler/test;\n";
    std::ofstream(dir / "data" / "applications" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/test=board-test-handler.desktop\n";
    setLibraryStatus(3);
  }
  void TearDown() override {
    stop();
    fs::remove_all(dir);
  }
  void setLibraryStatus(int status) {
    auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::create);
    ASSERT_TRUE(library.ok());
    ASSERT_TRUE((*library)->setAuthorizationStatus(status).ok());
  }
  void writeBoard(const json& widgets) {
    ASSERT_TRUE(foundation::writeFileAtomically(boardFile(), json{{"version", 1}, {"widgets", widgets}}.dump()).ok());
  }
  fs::path boardFile() const { return dir / "config" / "velora" / "board.json"; }

  void start(const fs::path& module, std::vector<std::string> extra = {}) {
    startWith(module, dir / "library", std::move(extra));
  }
  void startWith(const fs::path& module, const fs::path& library, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"--module", module.string(), "--library", library.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    pid = boardtest::startBoard(dir, arguments, trace, environment);
    ASSERT_GT(pid, 0);
  }
  bool alive() const { return pid > 0 && ::kill(pid, 0) == 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
  void stop() { boardtest::stopBoard(pid); }
  std::string errors() const { return slurp(dir / "stderr"); }

  // What widget-host draws for the first timeline entry of `kind` in `family` at scale 1.
  imaging::Image rendered(const std::string& kind, const std::string& family, int entry = 0) {
    fs::path out = dir / ("render-" + kind + "-" + family);
    std::string command = std::string(WIDGET_HOST) + " render " + kTestModule.string() + " --kind " + kind +
                          " --family " + family + " --scale 1 --now " + kNow + " --out " + out.string() +
                          " >/dev/null 2>&1";
    EXPECT_EQ(run(command), 0) << command;
    auto image = imaging::decodeImageFile(out / (kind + "-" + family + "-timeline-" + std::to_string(entry) + ".png"));
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : imaging::UIImage::empty();
  }

  fs::path dir;
  pid_t pid = 0;
  bool trace = true;                     // the board's trace (VELORA_WIDGETS_TRACE) on
  std::vector<std::string> environment;  // more for the board's environment ("NAME=value")
};

// The board shows each widget with the pixels widget-host draws for the same entry, and a
// click opens the link under the pointer through the desktop's handler.
TEST_F(BoardWindow, ShowsTheHostsPixelsAndOpensTheClickedLink) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}}, {{"kind", "Slots"}, {"family", "systemMedium"}}});
  auto small = rendered("Slots", "systemSmall");
  auto medium = rendered("Slots", "systemMedium");
  ASSERT_FALSE(small->isEmpty());
  start(kTestModule, {"--now", kNow});
  std::optional<std::pair<int, int>> smallAt, mediumAt;
  ASSERT_TRUE(waitFor(
      [&] {
        Screen screen = screenshot();
        smallAt = find(screen, *small);
        mediumAt = find(screen, *medium);
        return smallAt && mediumAt;
      },
      20))
      << errors();
  EXPECT_LT(smallAt->first, mediumAt->first) << "the board keeps the file's order";

  // Slot 1 of the small widget, where widget-host's report puts its link, then a point above
  // the slots, which opens the widget's own link.
  json report = json::parse(slurp(dir / "render-Slots-systemSmall" / "report.json"));
  const json& frame = report["entries"][0]["links"][1]["frame"];
  ASSERT_EQ(report["entries"][0]["links"][1]["url"], "test://slot/1");
  auto click = [&](double x, double y) {
    run("xdotool mousemove " + std::to_string(smallAt->first + static_cast<int>(x)) + " " +
        std::to_string(smallAt->second + static_cast<int>(y)) + " click 1");
  };
  click(frame["x"].get<double>() + frame["width"].get<double>() / 2,
        frame["y"].get<double>() + frame["height"].get<double>() / 2);
  ASSERT_TRUE(waitFor([&] { return slurp(dir / "opened").find("test://slot/1") != std::string::npos; }, 10))
      << errors();
  click(frame["x"].get<double>(), frame["y"].get<double>() - 12);
  ASSERT_TRUE(waitFor([&] { return slurp(dir / "opened").find("test://slots\n") != std::string::npos; }, 10))
      << errors();
  EXPECT_TRUE(alive());
}

TEST_F(BoardWindow, AFirstStartShowsEveryWidgetOnceAndADamagedBoardIsKeptAside) {
  start(kTestModule);
  ASSERT_TRUE(waitFor([&] { return fs::exists(boardFile()); }, 20)) << errors();
  auto first = json::parse(slurp(boardFile()));
  ASSERT_EQ(first["widgets"].size(), 4u);
  EXPECT_EQ(first["widgets"][0], (json{{"kind", "Slots"}, {"family", "systemSmall"}}));
  EXPECT_EQ(first["widgets"][1]["kind"], "Hangs");
  stop();

  // What the board says reaches standard error through GLib's log, never standard output; with
  // --verbose the extension's own log ("TimeLine ...") too.
  std::ofstream(boardFile()) << "{\"widgets\": [{\"kind\": ";
  start(kTestModule, {"--verbose"});
  ASSERT_TRUE(waitFor([&] { return errors().find("could not be read") != std::string::npos; }, 20)) << errors();
  EXPECT_NE(errors().find("not valid JSON"), std::string::npos);
  EXPECT_EQ(slurp(dir / "config" / "velora" / "board.json.damaged"), "{\"widgets\": [{\"kind\": ");
  ASSERT_TRUE(waitFor([&] { return fs::exists(boardFile()); }, 10));
  EXPECT_EQ(json::parse(slurp(boardFile()))["widgets"].size(), 4u);
  EXPECT_TRUE(waitFor([&] { return errors().find("TimeLine") != std::string::npos; }, 20)) << errors();
  EXPECT_TRUE(alive());
  EXPECT_EQ(slurp(dir / "stdout"), "");
}

// Without --verbose the board's messages are still written, the extension's log is not, and
// standard output stays empty.
TEST_F(BoardWindow, WithoutVerboseOnlyTheBoardsMessagesReachStandardError) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}}});
  start(kTestModule);
  ASSERT_TRUE(waitFor([&] { return errors().find("Slots systemSmall links") != std::string::npos; }, 20)) << errors();
  EXPECT_EQ(errors().find("TimeLine"), std::string::npos) << errors();
  EXPECT_EQ(slurp(dir / "stdout"), "");
}

// A person's ordinary use, without the trace or --verbose, writes nothing on standard error:
// the board drawing its widget and opening its link from the keyboard.
TEST_F(BoardWindow, OrdinaryUseWritesNothingOnStandardError) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}}});
  auto slots = rendered("Slots", "systemSmall");
  trace = false;
  start(kTestModule, {"--now", kNow});
  ASSERT_TRUE(waitFor([&] { return find(screenshot(), *slots).has_value(); }, 20)) << errors();
  ASSERT_EQ(run("xdotool search --sync --onlyvisible --name '^Widgets$' windowfocus --sync"), 0);
  run("xdotool key Return");
  ASSERT_TRUE(waitFor([&] { return slurp(dir / "opened").find("test://slots") != std::string::npos; }, 10)) << errors();
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(slurp(dir / "stdout"), "");
}

// One board per session: a second start hands over to the running board and ends, without
// touching its own board file.
TEST_F(BoardWindow, ASecondStartRaisesTheRunningBoard) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}}});
  start(kTestModule, {"--now", kNow});
  ASSERT_TRUE(waitFor([&] { return errors().find("\"op\":\"request\"") != std::string::npos; }, 20)) << errors();
  fs::path other = dir / "other.json";
  std::string second = "XDG_CONFIG_HOME=" + (dir / "config").string() + " timeout 10 " + VELORA_WIDGETS + " --module " +
                       kTestModule.string() + " --library " + (dir / "library").string() + " --board " +
                       other.string() + " >/dev/null 2>&1";
  auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(run(second), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(run("xdotool search --onlyvisible --name '^Widgets$' | wc -l | grep -qx 1"), 0);
  EXPECT_TRUE(alive());
}

// A provider that never returns gets its widget marked unavailable after the timeout; the
// extension process is restarted for the others, which go on.
TEST_F(BoardWindow, AHungProviderIsReportedAndTheRestGoesOn) {
  writeBoard({{{"kind", "Hangs"}, {"family", "systemSmall"}}, {{"kind", "Slots"}, {"family", "systemSmall"}}});
  auto slots = rendered("Slots", "systemSmall");
  start(kTestModule, {"--now", kNow, "--timeout", "2"});
  const std::string reported = "Hangs systemSmall: the timeline request of Hangs did not return within 2 s";
  ASSERT_TRUE(waitFor([&] { return errors().find(reported) != std::string::npos; }, 20)) << errors();
  EXPECT_TRUE(waitFor([&] { return find(screenshot(), *slots).has_value(); }, 10)) << errors();
  EXPECT_TRUE(alive());
}

// The extension's fatal stop (an authorization status outside 0 to 4) takes its process down,
// not the board: the widget says it is unavailable and why.
TEST_F(BoardWindow, AnExtensionProcessThatDiesLeavesTheBoardRunning) {
  setLibraryStatus(7);
  writeBoard({{{"kind", "Velora_widget"}, {"family", "systemSmall"}}});
  start(VELORA_WIDGET_MODULE);
  ASSERT_TRUE(waitFor([&] { return errors().find("Velora_widget systemSmall: ") != std::string::npos; }, 20))
      << errors();
  EXPECT_NE(errors().find("the widget extension stopped: it stopped on signal SIGABRT"), std::string::npos) << errors();
  EXPECT_NE(errors().find("Unknown case"), std::string::npos) << errors();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(alive());
}

// The board's importer process: the progress lines the window's bar follows, and its summary.
TEST_F(BoardWindow, TheImporterReportsProgressAndASummary) {
  fs::create_directories(dir / "photos");
  auto pixels = std::make_shared<imaging::PixelBuffer>(32, 24);
  for (auto& byte : pixels->bytes) byte = 200;
  auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(pixels), 0.9);
  ASSERT_TRUE(jpeg.ok());
  for (const char* name : {"a.jpg", "b.jpg"})
    ASSERT_TRUE(foundation::writeFileAtomically(dir / "photos" / name, std::span<const std::uint8_t>(*jpeg)).ok());
  std::string command = std::string(VELORA_WIDGETS) + " --import-into " + (dir / "library").string() +
                        " --import-folder " + (dir / "photos").string() + " >" + (dir / "import").string();
  ASSERT_EQ(run(command), 0);
  std::string output = slurp(dir / "import");
  EXPECT_NE(output.find("progress 1 2\nprogress 2 2\n"), std::string::npos) << output;
  // Both files hold the same picture: the second is already known.
  EXPECT_NE(output.find("summary Imported 1 photos and videos"), std::string::npos) << output;
  EXPECT_NE(run(std::string(VELORA_WIDGETS) + " --import-into " + (dir / "library").string() + " --import-folder " +
                (dir / "missing").string() + " >/dev/null"),
            0);
}

// Entries are shown from their dates and an atEnd timeline is asked again once its last entry
// has come, not before: on a clock at 60 times real speed, the Counter's minutes change every
// second and its five-minute timeline is asked for every four seconds.
TEST_F(BoardWindow, EntriesFollowTheirDatesAndAtEndReloadsAfterTheLast) {
  writeBoard({{{"kind", "Counter"}, {"family", "accessoryRectangular"}}});
  auto second = rendered("Counter", "accessoryRectangular", 1);
  start(kTestModule, {"--now", kNow, "--speed", "60"});
  EXPECT_TRUE(waitFor([&] { return find(screenshot(), *second).has_value(); }, 10)) << errors();
  std::this_thread::sleep_for(std::chrono::seconds(6));
  std::string log = errors();
  std::size_t requests = 0;
  for (std::size_t at = 0; (at = log.find("\"op\":\"request\"", at)) != std::string::npos; ++at) ++requests;
  EXPECT_GE(requests, 2u) << log;
  EXPECT_LE(requests, 4u) << log;
}

// A new day asks every widget again: on a clock at 60 times real speed started 30 s before
// midnight, the Slots widget (whose own timeline is good for 35 minutes) is asked again a
// second or so later, once the day has changed.
TEST_F(BoardWindow, ANewDayReloadsTheWidgets) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}}});
  const char* zone = getenv("TZ");
  std::string kept = zone ? zone : "";
  setenv("TZ", "UTC", 1);                                         // the board's zone, which it passes on
  start(kTestModule, {"--now", "@1797638370", "--speed", "60"});  // 2026-12-18 23:59:30 UTC
  if (zone)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  auto requests = [&] {
    std::string log = errors();
    std::size_t count = 0;
    for (std::size_t at = 0; (at = log.find("\"op\":\"request\"", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  ASSERT_TRUE(waitFor([&] { return requests() >= 1; }, 20)) << errors();
  EXPECT_TRUE(waitFor([&] { return requests() >= 2; }, 10)) << errors();
  EXPECT_TRUE(alive());
}

// The first pixel of the colour (r, g, b) in reading order, if any.
std::optional<std::pair<int, int>> firstOf(const Screen& screen, int r, int g, int b) {
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const std::uint8_t* p = screen.at(x, y);
      if (p[0] == r && p[1] == g && p[2] == b) return std::pair{x, y};
    }
  return std::nullopt;
}

// A widget added from the gallery lands on the board and in the board file; one removed from
// its context menu leaves both.
TEST_F(BoardWindow, AddAndRemoveAWidget) {
  writeBoard({{{"kind", "Counter"}, {"family", "systemSmall"}}});
  auto counter = rendered("Counter", "systemSmall");
  start(kTestModule, {"--now", kNow});
  std::optional<std::pair<int, int>> counterAt;
  ASSERT_TRUE(waitFor([&] { return (counterAt = find(screenshot(), *counter)).has_value(); }, 20)) << errors();

  // Remove the Counter (its menu's Remove Widget, by its mnemonic), then add Slots from the gallery: the header's
  // + button, then the first "Add Widget" (Slots, in its first family), found as the first
  // pixel of the suggested-action colour, from its top left corner inwards.
  run("xdotool mousemove " + std::to_string(counterAt->first + 40) + " " + std::to_string(counterAt->second + 40) +
      " click 3");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  run("xdotool key r");
  ASSERT_TRUE(waitFor([&] { return json::parse(slurp(boardFile()))["widgets"].empty(); }, 10)) << errors();

  run("xdotool mousemove 28 28 click 1");
  std::optional<std::pair<int, int>> button;
  ASSERT_TRUE(waitFor([&] { return (button = firstOf(screenshot(), 0x35, 0x84, 0xe4)).has_value(); }, 10));
  // The gallery asks for its previews as soon as it opens.
  EXPECT_TRUE(waitFor([&] { return errors().find("\"request\":\"snapshot\"") != std::string::npos; }, 10)) << errors();
  run("xdotool mousemove " + std::to_string(button->first + 20) + " " + std::to_string(button->second + 8) +
      " click 1");
  ASSERT_TRUE(waitFor([&] { return json::parse(slurp(boardFile()))["widgets"].size() == 1; }, 10)) << errors();
  EXPECT_EQ(json::parse(slurp(boardFile()))["widgets"][0], (json{{"kind", "Slots"}, {"family", "systemSmall"}}));
  EXPECT_TRUE(alive());
}

// Everything the board does from its keyboard alone: the first widget has the focus, Enter
// opens its link, Delete removes the focused widget, Menu opens its menu, Ctrl+N the gallery
// (whose first Add button has the focus, and which closes on adding, or by Ctrl+W or Escape
// with nothing added), Ctrl+W closes a window and Ctrl+Q ends the board.
TEST_F(BoardWindow, DrivenByTheKeyboardAlone) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}},
              {{"kind", "Counter"}, {"family", "systemSmall"}},
              {{"kind", "Plain"}, {"family", "systemSmall"}}});
  auto slots = rendered("Slots", "systemSmall");
  start(kTestModule, {"--now", kNow});
  std::optional<std::pair<int, int>> slotsAt;
  ASSERT_TRUE(waitFor([&] { return (slotsAt = find(screenshot(), *slots)).has_value(); }, 20)) << errors();
  auto stored = [&] {
    std::vector<std::string> kinds;
    json board = json::parse(slurp(boardFile()), nullptr, false);
    if (board.is_object())
      for (const auto& widget : board["widgets"]) kinds.push_back(widget.value("kind", ""));
    return kinds;
  };
  // Keys go to the window with the X input focus.
  auto focusWindow = [&](const std::string& title) {
    return run("xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync") == 0;
  };
  auto key = [&](const std::string& keys) {
    run("xdotool key " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  ASSERT_TRUE(focusWindow("Widgets"));

  key("Return");
  ASSERT_TRUE(waitFor([&] { return slurp(dir / "opened").find("test://slots\n") != std::string::npos; }, 10))
      << errors();
  key("Delete");
  ASSERT_TRUE(waitFor([&] { return stored() == std::vector<std::string>{"Counter", "Plain"}; }, 10)) << errors();
  // The focus went on to the Counter; its menu's Remove Widget (by its mnemonic) removes it.
  key("Menu");
  key("r");
  ASSERT_TRUE(waitFor([&] { return stored() == std::vector<std::string>{"Plain"}; }, 10)) << errors();
  key("shift+F10");
  key("r");
  ASSERT_TRUE(waitFor([&] { return stored().empty(); }, 10)) << errors();

  // Adding closes the gallery; Ctrl+W closes it too.
  auto galleryShown = [&] { return run("xdotool search --onlyvisible --name '^Add Widget$' >/dev/null") == 0; };
  key("ctrl+n");
  ASSERT_TRUE(focusWindow("Add Widget"));
  key("Return");
  ASSERT_TRUE(waitFor([&] { return stored() == std::vector<std::string>{"Slots"}; }, 10)) << errors();
  EXPECT_TRUE(waitFor([&] { return !galleryShown(); }, 5));
  ASSERT_TRUE(focusWindow("Widgets"));
  EXPECT_TRUE(waitFor([&] { return find(screenshot(), *slots).has_value(); }, 10)) << errors();
  for (const char* closing : {"ctrl+w", "Escape"}) {
    key("ctrl+n");
    ASSERT_TRUE(focusWindow("Add Widget"));
    key(closing);
    EXPECT_TRUE(waitFor([&] { return !galleryShown(); }, 5)) << closing;
    ASSERT_TRUE(focusWindow("Widgets"));
  }
  EXPECT_EQ(stored(), std::vector<std::string>{"Slots"});

  key("ctrl+q");
  int status = -1;
  ASSERT_TRUE(waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10)) << errors();
  pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A 4000 x 3000 photo (large enough for the main widget) of one grey.
void writePhoto(const fs::path& file, std::uint8_t grey) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(4000, 3000);
  for (std::size_t i = 0; i < pixels->bytes.size(); ++i) pixels->bytes[i] = (i % 4 == 3) ? 255 : grey;
  auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(pixels), 0.8);
  ASSERT_TRUE(jpeg.ok());
  ASSERT_TRUE(foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*jpeg)).ok());
}

std::int64_t imagesIn(const fs::path& library) {
  auto opened = photos::Library::open(library, photos::Library::OpenMode::existing);
  return opened ? (*opened)->countAssets(photos::PHAssetMediaTypeImage, false).value() : -1;
}

// A new user's first start: no library yet. The board makes an empty one, so the extension
// starts and every widget draws its real state; it asks for access ("Allow Full Access" by
// Enter), offers to import the Pictures folder (Ctrl+Shift+O here), and then watches that
// folder, so a photo added later arrives by itself.
TEST_F(BoardWindow, AFirstStartWithNothingMakesALibraryAndImportsThePictures) {
  fs::path library = dir / "new" / "Photos Library";
  fs::path pictures = dir / "Pictures";
  fs::create_directories(pictures);
  writePhoto(pictures / "first.jpg", 90);
  writePhoto(pictures / "second.jpg", 160);
  writePhoto(pictures / "third.jpg", 40);  // the predictive widget shows photos from three on
  std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  startWith(VELORA_WIDGET_MODULE, library, {});
  const char* kinds[] = {"Velora_widget", "PredictiveFilters", "Lockscreen"};
  ASSERT_TRUE(waitFor(
      [&] {
        std::string log = errors();
        for (const char* kind : kinds)
          if (log.find(std::string("first pixels of ") + kind) == std::string::npos) return false;
        return true;
      },
      20))
      << errors();
  EXPECT_TRUE(fs::exists(library / "Library.sqlite")) << errors();
  EXPECT_EQ(errors().find("stopped"), std::string::npos) << errors();

  auto focusWindow = [&](const std::string& title) {
    return run("xdotool search --sync --onlyvisible --name '^" + title + "$' windowfocus --sync") == 0;
  };
  ASSERT_TRUE(focusWindow("Photo Access"));
  run("xdotool key Return");
  ASSERT_TRUE(waitFor(
      [&] {
        auto opened = photos::Library::open(library, photos::Library::OpenMode::existing);
        return opened && (*opened)->authorizationStatus().value() == 3;
      },
      10))
      << errors();

  ASSERT_TRUE(focusWindow("Widgets"));
  run("xdotool key ctrl+shift+o");
  ASSERT_TRUE(waitFor([&] { return imagesIn(library) == 3; }, 30)) << errors();
  ASSERT_TRUE(waitFor([&] { return errors().find("Imported 3 photos") != std::string::npos; }, 10)) << errors();
  // The import reaches the widgets by itself: the main and predictive widgets link a photo.
  for (const char* kind : {"Velora_widget", "PredictiveFilters"})
    EXPECT_TRUE(waitFor(
        [&] { return std::regex_search(errors(), std::regex(std::string(kind) + " \\w+ links Velora://[^_ ]+_")); },
        10))
        << kind << "\n"
        << errors();
  writePhoto(pictures / "later.jpg", 220);
  EXPECT_TRUE(waitFor([&] { return imagesIn(library) == 4; }, 20)) << errors();
  EXPECT_TRUE(alive());
}

// Without the desktop's user folders (no user-dirs.dirs), "Import Pictures" imports their
// default, ~/Pictures, instead of asking for a folder.
TEST_F(BoardWindow, WithoutUserFoldersImportPicturesImportsTheHomePictures) {
  fs::path home = dir / "home";
  fs::create_directories(home / "Pictures");
  writePhoto(home / "Pictures" / "only.jpg", 120);
  environment = {"HOME=" + home.string()};
  start(kTestModule);
  ASSERT_EQ(run("xdotool search --sync --onlyvisible --name '^Widgets$' windowfocus --sync"), 0) << errors();
  run("xdotool key ctrl+shift+o");
  EXPECT_TRUE(waitFor([&] { return imagesIn(dir / "library") == 1; }, 30)) << errors();
  EXPECT_NE(run("xdotool search --onlyvisible --name '^Import a Folder$' >/dev/null"), 0) << "a folder was asked for";
}

// The access question asked again from the menu (Photo Access, by its mnemonic) and closed
// with Escape leaves the access as it was.
TEST_F(BoardWindow, AccessAskedAgainAndClosedStaysAsItWas) {
  writeBoard({{{"kind", "Slots"}, {"family", "systemSmall"}}});
  start(kTestModule, {"--now", kNow});
  auto shown = [&] { return run("xdotool search --onlyvisible --name '^Photo Access$' >/dev/null") == 0; };
  ASSERT_EQ(run("xdotool search --sync --onlyvisible --name '^Widgets$' windowfocus --sync"), 0) << errors();
  run("xdotool key F10");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  run("xdotool key h");
  ASSERT_TRUE(waitFor(shown, 10)) << errors();
  ASSERT_EQ(run("xdotool search --sync --onlyvisible --name '^Photo Access$' windowfocus --sync"), 0);
  run("xdotool key Escape");
  ASSERT_TRUE(waitFor([&] { return !shown(); }, 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::existing);
  ASSERT_TRUE(library.ok());
  EXPECT_EQ((*library)->authorizationStatus().value(), 3);
  EXPECT_TRUE(alive());
}

}  // namespace
