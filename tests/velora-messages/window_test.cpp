// velora-messages in a real window under Xvfb, the camera a GStreamer test source: live
// frames, a sticker chosen and a shot sent (3:4, the sticker in its lower half), the
// presentation switch, the exposure slider dragged, and the cases that send nothing (no
// camera, a camera whose shots fail, camera access refused).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Installed.h"
#include "common/Shell.h"
#include "imaging/Codecs.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testshell::onPath;
using testshell::output;

// Starts `args`; with `errors`, its standard error goes to that file, its standard output to
// that file with ".out" added.
pid_t spawn(const std::vector<std::string>& args, const std::string& errors = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

template <class F>
bool eventually(F condition, double seconds = 10) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// One X server for the whole run, unless the run has one, and a session bus of its own: the
// program is single-instance, so test programs run side by side must not meet on one bus.
class Display {
 public:
  static bool ensure() {
    static Display display;
    return display.ok_;
  }

 private:
  Display() {
    startBus();
    if (std::getenv("DISPLAY")) {
      ok_ = true;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const char* args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr};
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      pid_ = -1;
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
  }
  ~Display() {
    for (pid_t pid : {pid_, bus_})
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
  }
  void startBus() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const char* args[] = {"dbus-daemon", "--session", "--nofork", "--print-address=3", nullptr};
    int spawned = posix_spawnp(&bus_, "dbus-daemon", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      bus_ = -1;
      return;
    }
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  pid_t pid_ = -1, bus_ = -1;
  bool ok_ = false;
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double cx() const { return x + w / 2; }
  double cy() const { return y + h / 2; }
};

Box box(const nlohmann::json& j) {
  return Box{j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

// velora-messages on conversation "Test" in folders of its own.
class Window {
 public:
  // With `pictures`, the conversation starts as a copy of that folder.
  explicit Window(std::vector<std::string> options, std::string name = "Test", const fs::path& pictures = {})
      : name_(name) {
    char pattern[] = "/tmp/velora-messages-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    if (!pictures.empty()) {
      fs::create_directories(dir_ / "data" / "velora" / "conversations");
      fs::copy(pictures, dir_ / "data" / "velora" / "conversations" / name, fs::copy_options::recursive);
    }
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    fs::create_directories(dir_ / "tmp");
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);
    std::vector<std::string> args = {VELORA_MESSAGES, "--size", "420x820", "--layout-report",
                                     (dir_ / "layout.json").string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(name);
    pid_ = spawn(args, (dir_ / "stderr.log").string());
  }
  // The program's exit status once it has ended, within `seconds`; none while it runs.
  std::optional<int> exitStatus(double seconds) {
    std::optional<int> status;
    eventually(
        [&] {
          int raw = 0;
          if (pid_ > 0 && waitpid(pid_, &raw, WNOHANG) == pid_) {
            pid_ = -1;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
          }
          return status.has_value();
        },
        seconds);
    return status;
  }
  pid_t pid() const { return pid_; }
  // `notches` turns of the wheel at `p` (button 4 up, 5 down).
  void wheel(std::pair<int, int> p, int button, int notches) {
    xdotool("mousemove --window " + window_ + " " + std::to_string(p.first) + " " + std::to_string(p.second) +
            " click --repeat " + std::to_string(notches) + " --delay 20 " + std::to_string(button));
  }
  // Keys pressed in the window, as xdotool names them ("space", "ctrl+q").
  void key(const std::string& keys) { xdotool("key --window " + window_ + " " + keys); }
  const fs::path& dir() const { return dir_; }
  // The lines the program wrote on standard error, and on standard output, so far.
  std::vector<std::string> errorLines() const { return lines(dir_ / "stderr.log"); }
  std::vector<std::string> outputLines() const { return lines(dir_ / "stderr.log.out"); }
  ~Window() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The layout once the window shows it (and, with `style`, once it is in that style).
  nlohmann::json layout(const std::string& style = "") {
    nlohmann::json j;
    eventually([&] {
      std::ifstream in(dir_ / "layout.json");
      j = nlohmann::json::parse(in, nullptr, false);
      return j.is_object() && (style.empty() || j["style"] == style);
    });
    eventually([&] {
      if (window_.empty())
        window_ = output("xdotool search --onlyvisible --name '^" + name_ + "$' 2>/dev/null | head -1");
      return !window_.empty();
    });
    return j;
  }
  // A point of the extension's view (points) as a point of the window.
  std::pair<int, int> at(const nlohmann::json& layout, double x, double y) const {
    Box area = box(layout["area"]);
    return {int(area.x + x), int(area.y + y)};
  }
  void click(std::pair<int, int> p) {
    xdotool("mousemove --window " + window_ + " " + std::to_string(p.first) + " " + std::to_string(p.second) +
            " click 1");
  }
  void drag(std::pair<int, int> from, std::pair<int, int> to) {
    xdotool("mousemove --window " + window_ + " " + std::to_string(from.first) + " " + std::to_string(from.second) +
            " mousedown 1");
    for (int i = 1; i <= 8; ++i)
      xdotool("mousemove --window " + window_ + " " + std::to_string(from.first + (to.first - from.first) * i / 8) +
              " " + std::to_string(from.second + (to.second - from.second) * i / 8));
    xdotool("mouseup 1");
  }
  // The window as it is on screen.
  imaging::Image screenshot() {
    auto file = dir_ / "shot.png";
    std::system(("xwd -silent -id " + window_ + " | xwdtopnm 2>/dev/null | pnmtopng > " + file.string()).c_str());
    auto image = imaging::decodeImageFile(file);
    return image ? *image : nullptr;
  }
  std::vector<fs::path> attachments() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "data" / "velora" / "conversations" / "Test", ec))
      if (e.path().extension() == ".jpg") out.push_back(e.path());
    return out;
  }

 private:
  static void xdotool(const std::string& args) { std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }
  static std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string name_;
  fs::path dir_;
  pid_t pid_ = -1;
  std::string window_;
};

// A window of the running display titled exactly `title` is shown.
bool shown(const std::string& title) {
  return !output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1").empty();
}

// Grey noise, new at every frame: no colour of its own, so a sticker's shows.
const char* const kNoise = "gst:videotestsrc pattern=snow ! video/x-raw,width=640,height=480,framerate=30/1";

struct Pixel {
  int r, g, b;
};
Pixel pixel(const imaging::UIImage& image, int x, int y) {
  const std::uint8_t* p = image.pixels()->row(y) + x * 4;
  return Pixel{p[0], p[1], p[2]};
}
// The share of pixels in rows [y0, y1) that are strongly coloured (not grey: a sticker).
double colouredShare(const imaging::UIImage& image, int y0, int y1) {
  long coloured = 0, all = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = 0; x < image.pixelWidth(); x += 2, ++all) {
      Pixel p = pixel(image, x, y);
      if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 80) ++coloured;
    }
  return all ? double(coloured) / all : 0;
}
// The pixels of `b` (window coordinates) in `image` differ somewhere.
bool differIn(const imaging::UIImage& a, const imaging::UIImage& b, Box region) {
  for (int y = int(region.y); y < int(region.y + region.h); y += 2)
    for (int x = int(region.x); x < int(region.x + region.w); x += 2) {
      Pixel p = pixel(a, x, y), q = pixel(b, x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) return true;
    }
  return false;
}

class VeloraMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    bool tools = onPath("Xvfb") && onPath("xdotool") && onPath("xwd") && onPath("xwdtopnm") && onPath("pnmtopng") &&
                 onPath("dbus-daemon");
    VELORA_REQUIRE_INSTALLED(tools, "Xvfb, xdotool, xwd, netpbm or dbus-daemon");
    ASSERT_TRUE(Display::ensure()) << "no X display";
  }
};

TEST_F(VeloraMessages, LiveCameraAStickerAndAShotInTheConversation) {
  Window w({"--camera", kNoise, "--camera-access", "grant", "--expanded"});
  auto layout = w.layout("expanded");
  ASSERT_TRUE(layout.contains("controls")) << layout.dump();
  const auto& c = layout["controls"];
  // The picture moves: two screenshots differ where the camera is.
  Box shutter = box(c["shutter"]);
  Box area = box(layout["area"]);
  Box picture{area.x + shutter.x, area.y + shutter.y + shutter.h * 0.6, shutter.w, shutter.h * 0.4};
  imaging::Image first, second;
  EXPECT_TRUE(eventually([&] {
    first = w.screenshot();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    second = w.screenshot();
    return first && second && differIn(*first, *second, picture);
  }));

  // "add stickers", the first sticker's row (row 0 is no sticker: 70 points, row 1 160).
  w.click(w.at(layout, box(c["add-stickers"]).cx(), box(c["add-stickers"]).cy()));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Box tray = box(c["tray"]);
  w.click(w.at(layout, tray.cx(), tray.y + 70 + 80));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // The picture, away from the hint in its middle.
  w.click(w.at(layout, shutter.x + shutter.w * 0.25, shutter.y + shutter.h * 0.85));
  ASSERT_TRUE(eventually([&] { return w.attachments().size() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // written whole before it is listed
  EXPECT_TRUE(eventually([&] { return imaging::decodeImageFile(w.attachments().at(0)).ok(); }, 3));
  auto shot = imaging::decodeImageFile(w.attachments().at(0));
  ASSERT_TRUE(shot.ok());
  const auto& image = **shot;
  EXPECT_NEAR(image.pixelWidth() * 4, image.pixelHeight() * 3, 4);  // 3:4, to a pixel
  // The ball on black is grey; the sticker is colour, and only in the lower half.
  EXPECT_LT(colouredShare(image, 0, image.pixelHeight() / 2), 0.002);
  EXPECT_GT(colouredShare(image, image.pixelHeight() / 2, image.pixelHeight()), 0.02);
  // The extension asks for the compact presentation after a shot.
  EXPECT_EQ(w.layout("compact")["style"], "compact");
}

TEST_F(VeloraMessages, TheSwitchChangesBetweenCompactAndExpanded) {
  Window w({"--camera", kNoise, "--camera-access", "grant"});
  auto compact = w.layout("compact");
  ASSERT_TRUE(compact.contains("window"));
  EXPECT_EQ(box(compact["area"]).h, 258);
  Box toggle = box(compact["window"]["expanded"]);
  w.click({int(toggle.cx()), int(toggle.cy())});
  auto expanded = w.layout("expanded");
  ASSERT_EQ(expanded["style"], "expanded");
  EXPECT_GT(box(expanded["area"]).h, 400);
  w.click({int(toggle.cx()), int(toggle.cy())});
  EXPECT_EQ(w.layout("compact")["style"], "compact");
}

TEST_F(VeloraMessages, DraggingTheSliderUpBrightensThePicture) {
  Window w({"--camera", "gst:videotestsrc pattern=solid-color foreground-color=0xff404040", "--camera-access", "grant",
            "--expanded"});
  auto layout = w.layout("expanded");
  const auto& c = layout["controls"];
  Box shutter = box(c["shutter"]), slider = box(c["slider"]);
  auto probe = w.at(layout, shutter.x + shutter.w * 0.25, shutter.y + shutter.h * 0.85);
  imaging::Image before;
  ASSERT_TRUE(eventually([&] {
    before = w.screenshot();
    // The camera's grey shows (not yet the window's light background, nor black).
    return before && std::abs(pixel(*before, probe.first, probe.second).r - 0x40) < 16;
  }));
  w.drag(w.at(layout, slider.cx(), slider.cy()), w.at(layout, slider.cx(), slider.y + 2));
  // The brighter frames reach the window at the camera's pace: slower under a sanitizer.
  const int grey = pixel(*before, probe.first, probe.second).r;
  imaging::Image after;
  EXPECT_TRUE(eventually([&] {
    after = w.screenshot();
    return after && pixel(*after, probe.first, probe.second).r > grey + 40;
  })) << "the picture stayed at "
      << (after ? pixel(*after, probe.first, probe.second).r : -1) << " against " << grey;
}

// No camera, a camera whose shots fail, camera access refused: a tap sends nothing.
TEST_F(VeloraMessages, NothingIsSentWithoutAWorkingAllowedCamera) {
  const std::vector<std::vector<std::string>> cases = {
      {"--camera", "none", "--camera-access", "grant"},
      {"--camera", "back=scene,fails", "--camera-access", "grant"},
      {"--camera", kNoise, "--camera-access", "refuse"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> args = options;
    args.push_back("--expanded");
    Window w(args);
    auto layout = w.layout("expanded");
    Box shutter = box(layout["controls"]["shutter"]);
    Box area = box(layout["area"]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    auto first = w.screenshot();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto second = w.screenshot();
    w.click(w.at(layout, shutter.x + shutter.w * 0.25, shutter.y + shutter.h * 0.85));
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_TRUE(w.attachments().empty()) << options[1] << " " << options[3];
    if (options[3] == "refuse") {
      // A refused camera shows no live picture.
      ASSERT_TRUE(first && second);
      Box picture{area.x + shutter.x, area.y + shutter.y + shutter.h * 0.6, shutter.w, shutter.h * 0.4};
      EXPECT_FALSE(differIn(*first, *second, picture));
    }
  }
}

// The keyboard alone: a shot, the shortcuts window, the end, with no temporary file left.
TEST_F(VeloraMessages, TheKeyboardShootsShowsTheShortcutsAndQuitsLeavingNothingBehind) {
  Window w({"--camera", kNoise, "--camera-access", "grant", "--expanded"});
  w.layout("expanded");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the camera's first frames
  w.key("space");
  EXPECT_TRUE(eventually([&] { return w.attachments().size() == 1; }));
  EXPECT_EQ(w.layout("compact")["style"], "compact");  // the extension's request after a shot
  w.key("ctrl+e");
  EXPECT_EQ(w.layout("expanded")["style"], "expanded");
  w.key("ctrl+question");
  EXPECT_TRUE(eventually([] { return shown("Keyboard Shortcuts"); }, 5));
  w.key("Escape");
  w.key("ctrl+q");
  EXPECT_EQ(w.exitStatus(5), 0);
  EXPECT_TRUE(fs::is_empty(w.dir() / "tmp")) << "the shot's temporary folder stayed";
}

// Resident memory of a process, in MB (0 when it is gone).
double residentMB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// A real PNG of width x height grey pixels, all black: under a megabyte on disk for a
// picture of width x height bytes (and four times that as RGBA).
void writeBlackPng(const fs::path& file, std::uint32_t width, std::uint32_t height) {
  auto be = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  std::string idat;
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<unsigned char> row(width + 1, 0), out(1 << 20);
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  auto chunk = [&](const std::string& type, const std::string& data) {
    std::string typed = type + data;
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return be(std::uint32_t(data.size())) + typed + be(std::uint32_t(crc));
  };
  std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n"
                                        << chunk("IHDR", be(width) + be(height) + std::string{8, 0, 0, 0, 0})
                                        << chunk("IDAT", idat) << chunk("IEND", "");
}

// A conversation of a hundred shots and a huge picture named like an attachment, reopened:
// the transcript holds thumbnails of what is in view, not the pictures.
TEST_F(VeloraMessages, AConversationOfManyAndHugePicturesStaysSmall) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "under a sanitizer, resident memory is the sanitizer's (its quarantine keeps what is freed)";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "under a sanitizer, resident memory is the sanitizer's (its quarantine keeps what is freed)";
#endif
#endif
  double control = 0;
  {
    Window empty({"--camera", "none", "--camera-access", "grant"});
    empty.layout("compact");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    control = residentMB(empty.pid());
  }
  char pattern[] = "/tmp/velora-messages-shots-XXXXXX";
  fs::path shots = mkdtemp(pattern);
  imaging::PixelBuffer pixels(1080, 1440);
  for (std::size_t i = 0; i < pixels.bytes.size(); ++i) pixels.bytes[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 7);
  auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(std::make_shared<imaging::PixelBuffer>(pixels)), 0.8);
  ASSERT_TRUE(jpeg);
  for (int i = 1; i <= 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d-temp.jpg", i);
    std::ofstream(shots / name, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
  }
  writeBlackPng(shots / "101-temp.png", 30000, 30000);

  Window w({"--camera", "none", "--camera-access", "grant"}, "Test", shots);
  auto layout = w.layout("compact");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  double peak = residentMB(w.pid());
  // Up through the transcript, a screenful at a time.
  Box area = box(layout["area"]);
  for (int i = 0; i < 30; ++i) {
    w.wheel({int(area.cx()), int(area.y / 2)}, 4, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peak = std::max(peak, residentMB(w.pid()));
  }
  EXPECT_GT(peak, 0) << "the window ended";
  EXPECT_LT(peak - control, 60) << "resident " << peak << " MB against " << control << " MB for an empty conversation";
  fs::remove_all(shots);
}

// A camera that cannot start says why once, in the window.
TEST_F(VeloraMessages, ACameraThatCannotStartSaysWhyOnceInTheWindow) {
  Window w({"--camera", "gst:nosuchelement", "--camera-access", "grant", "--expanded"});
  nlohmann::json layout;
  EXPECT_TRUE(eventually([&] {
    layout = w.layout("expanded");
    return layout["window"].contains("notice");
  })) << layout.dump();
  EXPECT_NE(layout["window"].value("notice", "").find("nosuchelement"), std::string::npos) << layout.dump();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto lines = w.errorLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("nosuchelement") != std::string::npos; }),
            1);
}

// The program's and the extension's lines go to GLib's log, never to standard output; the
// extension's own log shows with --verbose.
TEST_F(VeloraMessages, LogLinesGoThroughGLibAndTheExtensionsOnlyWhenVerbose) {
  auto mentions = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  for (bool verbose : {false, true}) {
    std::vector<std::string> options = {"--camera", "gst:nosuchelement", "--camera-access", "grant", "--expanded"};
    if (verbose) options.push_back("--verbose");
    Window w(options);
    w.layout("expanded");
    EXPECT_TRUE(eventually([&] { return mentions(w.errorLines(), "nosuchelement"); }, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto errors = w.errorLines();
    // The camera's problem is a message of the program's GLib domain.
    EXPECT_TRUE(mentions(errors, "velora-messages-Message")) << verbose;
    // The extension's system-log line about its language, at its start.
    EXPECT_EQ(mentions(errors, "Lingua"), verbose);
    EXPECT_TRUE(w.outputLines().empty()) << w.outputLines().front();
  }
}

// The conversation's page lists every picture as it arrives.
TEST_F(VeloraMessages, TheConversationPageFollowsThePictures) {
  Window w({"--camera", kNoise, "--camera-access", "grant", "--expanded"});
  w.layout("expanded");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const fs::path page = w.dir() / "data" / "velora" / "conversations" / "Test" / "index.html";
  auto lists = [&](std::size_t count) {
    std::ifstream in(page);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pictures = w.attachments();
    if (pictures.size() != count) return false;
    for (const auto& p : pictures)
      if (html.find(p.filename().string()) == std::string::npos) return false;
    return true;
  };
  w.key("space");
  EXPECT_TRUE(eventually([&] { return lists(1); })) << "the page does not list the first picture";
  w.layout("compact");
  w.key("ctrl+e");
  w.layout("expanded");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  w.key("space");
  EXPECT_TRUE(eventually([&] { return lists(2); })) << "the page does not list the second picture";
}

// A new conversation, named and started from the keyboard.
TEST_F(VeloraMessages, ANewConversationFromTheKeyboard) {
  Window w({"--camera", "none", "--camera-access", "grant"});
  w.layout("compact");
  w.key("ctrl+n");
  std::string dialog;
  EXPECT_TRUE(eventually(
      [&] {
        dialog = output("xdotool search --onlyvisible --name '^New Conversation$' 2>/dev/null | head -1");
        return !dialog.empty();
      },
      5));
  // (Under Xvfb the N of Ctrl+N may repeat into the new dialog's field: the name replaces
  // whatever is there.)
  for (const std::string& keys : {"key --window " + dialog + " ctrl+a", "type --window " + dialog + " Family",
                                  "key --window " + dialog + " Return"})
    std::system(("xdotool " + keys + " >/dev/null 2>&1").c_str());
  EXPECT_TRUE(eventually([] { return shown("Family"); }, 5));
  EXPECT_TRUE(fs::is_directory(w.dir() / "data" / "velora" / "conversations" / "Family"));
}

// A second start shows its conversation in the first one's window and ends, saying only that
// (no warning from leaving the bus).
TEST_F(VeloraMessages, ASecondStartOpensItsConversationInTheRunningWindow) {
  Window w({"--camera", "none", "--camera-access", "grant"});
  w.layout("compact");
  fs::path errors = w.dir() / "second.log";
  pid_t second = spawn({VELORA_MESSAGES, "--camera", "none", "Other"}, errors.string());
  ASSERT_GT(second, 0);
  int raw = -1;
  EXPECT_TRUE(eventually([&] { return waitpid(second, &raw, WNOHANG) == second; }, 5));
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_TRUE(eventually([] { return shown("Other"); }, 5));
  EXPECT_FALSE(w.exitStatus(0.2)) << "the first window ended";
  std::ifstream in(errors);
  std::vector<std::string> said;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) said.push_back(line);
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
  EXPECT_NE(said[0].find("already running; \"Other\" is shown there"), std::string::npos) << said[0];
}

// Started by D-Bus activation, the program shows no window until the desktop asks it for a
// conversation through its actions.
TEST_F(VeloraMessages, StartedAsAServiceItWaitsForTheDesktop) {
  VELORA_REQUIRE_INSTALLED(onPath("gapplication") && onPath("gdbus"), "gapplication and gdbus (libglib2.0-bin)");
  char pattern[] = "/tmp/velora-messages-service-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  pid_t service = spawn({VELORA_MESSAGES, "--camera", "none", "--camera-access", "grant", "--gapplication-service"});
  ASSERT_GT(service, 0);
  // Registered on the bus, and no window.
  EXPECT_TRUE(eventually(
      [] {
        return output(
                   "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                   "--method org.freedesktop.DBus.NameHasOwner org.velora.Messages 2>/dev/null") == "(true,)";
      },
      10));
  EXPECT_FALSE(shown("Conversation"));
  std::system("gapplication action org.velora.Messages open-conversation \"'Friends'\" >/dev/null 2>&1");
  EXPECT_TRUE(eventually([] { return shown("Friends"); }, 5));
  kill(service, SIGTERM);
  waitpid(service, nullptr, 0);
  fs::remove_all(dir);
}

// Options for a run change nothing stored: a granted camera is asked again next time.
TEST_F(VeloraMessages, AnAnswerGivenOnTheCommandLineIsNotKept) {
  for (const char* answer : {"grant", "refuse"}) {
    Window w({"--camera", kNoise, "--camera-access", answer, "--expanded"});
    w.layout("expanded");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    w.key("space");
    if (std::string(answer) == "grant") {
      EXPECT_TRUE(eventually([&] { return w.attachments().size() == 1; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    w.key("ctrl+q");
    EXPECT_EQ(w.exitStatus(5), 0);
    EXPECT_FALSE(fs::exists(w.dir() / "config" / "velora" / "camera-access.json")) << answer;
  }
}

// A name that is not text is refused before anything is made.
TEST_F(VeloraMessages, AConversationNameThatIsNotTextIsRefused) {
  Window w({"--camera", "none", "--camera-access", "grant"}, "caf\xe9");  // Latin-1, not UTF-8
  EXPECT_EQ(w.exitStatus(10), 2);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(w.dir() / "data" / "velora" / "conversations" / "caf\xe9", ec));
}

}  // namespace
