// velora-open as a desktop application in a real window (Xvfb, a private session bus; see
// CMakeLists.txt), driven by keyboard alone: the window's title, the shortcuts window, saving a
// copy, closing, quitting, a second link opening in the running opener, a bad link. And the
// desktop file: both spellings of the scheme reach the opener through xdg-open outside a
// desktop session.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "PhotoFixture.h"
#include "common/Installed.h"
#include "common/Shell.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testshell::onPath;
using testshell::output;

template <class F>
bool eventually(F condition, double seconds = 15) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// The X windows whose name matches `pattern` (a regular expression), shown or not.
std::vector<std::string> windowsNamed(const std::string& pattern) {
  std::vector<std::string> ids;
  std::istringstream lines(output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null"));
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// Keys to the window `id`, focused first (there is no window manager to activate it).
void keys(const std::string& id, const std::string& keys) {
  std::system(
      ("xdotool windowfocus --sync " + id + " >/dev/null 2>&1; xdotool key " + keys + " >/dev/null 2>&1").c_str());
}

class VeloraOpenWindow : public PhotoFixture {
 protected:
  void SetUp() override {
    bool tools = onPath("xdotool") && onPath("xwd") && onPath("xwdtopnm") && onPath("pnmtopng") &&
                 std::getenv("DISPLAY") && std::getenv("DBUS_SESSION_BUS_ADDRESS");
    VELORA_REQUIRE_INSTALLED(tools, "xdotool, xwd, netpbm, an X display (Xvfb) or a session bus");
    PhotoFixture::SetUp();
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "home" / "config").c_str(), 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);
  }
  void TearDown() override {
    for (pid_t pid : started)
      if (kill(pid, 0) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    PhotoFixture::TearDown();
  }

  // velora-open on `link`, its standard output in dir/<name>.out, its standard error in
  // dir/<name>.err.
  pid_t start(const std::string& link, const std::string& name) {
    std::vector<std::string> args = {
        VELORA_OPEN, "--module", VELORA_WIDGET_MODULE, "--library", (dir / "library").string(), link};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / (name + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / (name + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, VELORA_OPEN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    started.push_back(pid);
    return pid;
  }
  // The exit status of `pid` once it ends within `seconds`; -1 when it does not.
  int ended(pid_t pid, double seconds = 15) {
    int status = -1, raw = 0;
    eventually(
        [&] {
          if (waitpid(pid, &raw, WNOHANG) != pid) return false;
          status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
          return true;
        },
        seconds);
    return status;
  }
  std::string errors(const std::string& name, const char* stream = ".err") {
    std::ifstream in(dir / (name + stream));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The one window named `pattern`, once it is shown.
  std::string window(const std::string& pattern) {
    std::vector<std::string> found;
    eventually([&] { return (found = windowsNamed(pattern)).size() == 1; });
    return found.size() == 1 ? found.front() : "";
  }

  // The window's middle shows a 96 x 64 picture that is not the window's background.
  bool photoShown(const std::string& id) {
    fs::path shot = dir / "shot.png";
    std::system(("xwd -silent -id " + id + " | xwdtopnm 2>/dev/null | pnmtopng > " + shot.string()).c_str());
    auto image = imaging::decodeImageFile(shot);
    if (!image) return false;
    const auto& pixels = *(*image)->pixels();
    auto differs = [&](int x, int y) {
      const std::uint8_t* p = pixels.row(y) + x * 4;
      const std::uint8_t* background = pixels.row(pixels.height - 8) + 8 * 4;
      return std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) > 60;
    };
    // The content's middle, under a header bar of about 47 pixels; 20 pixels in from the
    // picture's sides on the inside, and 20 beyond them outside.
    int cx = pixels.width / 2, cy = 47 + (pixels.height - 47) / 2;
    return differs(cx, cy) && differs(cx - 28, cy) && differs(cx + 28, cy) && !differs(cx - 68, cy) &&
           !differs(cx + 68, cy);
  }

  std::vector<pid_t> started;
};

TEST_F(VeloraOpenWindow, KeyboardAloneShowsTheShortcutsSavesACopyAndClosesTheWindow) {
  pid_t opener = start("Velora://" + identifier + "_film7.png_0", "first");
  // Titled with the look's name and the photo's, never the LUT file's.
  std::string photo = window("^Vivid Slide — one.jpg$");
  ASSERT_FALSE(photo.empty()) << errors("first");
  // The photo is on screen, at its own size (never scaled up) in the middle of the window.
  EXPECT_TRUE(eventually([&] { return photoShown(photo); })) << "the photo is not drawn";

  keys(photo, "ctrl+question");
  std::string shortcuts = window("^Keyboard Shortcuts$");
  ASSERT_FALSE(shortcuts.empty()) << "no shortcuts window";
  keys(shortcuts, "Escape");
  EXPECT_TRUE(eventually([&] { return windowsNamed("^Keyboard Shortcuts$").empty(); }));

  // Ctrl+S asks where, offering the photo's folder and a name with the look's; Return saves.
  keys(photo, "ctrl+s");
  std::string chooser = window("^Save a Copy$");
  ASSERT_FALSE(chooser.empty()) << "no file chooser";
  keys(chooser, "Return");
  fs::path copy = dir / "photos" / "one (Vivid Slide).jpg";
  ASSERT_TRUE(eventually([&] {
    auto decoded = imaging::decodeImageFile(copy);
    return decoded && (*decoded)->pixelWidth() == 96 && (*decoded)->pixelHeight() == 64;
  })) << errors("first");

  // Ctrl+W closes the window, its last, which ends the opener.
  keys(photo, "ctrl+w");
  EXPECT_EQ(ended(opener), 0) << errors("first");
  EXPECT_NE(errors("first").find("Saved a copy as " + copy.string()), std::string::npos) << errors("first");
  // Its log and the extension's go through GLib's log: nothing on standard output, and the
  // extension's lines only when debug output is asked for.
  EXPECT_EQ(errors("first", ".out"), "");
  EXPECT_EQ(errors("first").find("metodoPulisciURL"), std::string::npos) << errors("first");
}

TEST_F(VeloraOpenWindow, ASecondLinkOpensInTheRunningOpenerAndCtrlQEndsIt) {
  pid_t first = start("Velora://" + identifier + "_film7.png_0", "first");
  ASSERT_FALSE(window("^Vivid Slide — one.jpg$").empty()) << errors("first");
  // The second start hands its link over and ends; the running opener shows it.
  pid_t second = start("velora://" + identifier + "_film12.png_1", "second");
  EXPECT_EQ(ended(second), 0) << errors("second");
  std::string other = window("^Dusty Pastel — one.jpg$");
  ASSERT_FALSE(other.empty()) << errors("first");
  EXPECT_EQ(output("xdotool search --onlyvisible --pid " + std::to_string(first) + " --name 'one.jpg$' | wc -l"), "2");

  keys(other, "ctrl+q");
  EXPECT_EQ(ended(first), 0) << errors("first");
  EXPECT_TRUE(windowsNamed("one.jpg$").empty());
}

TEST_F(VeloraOpenWindow, ALinkThatCannotBeOpenedSaysWhyAndCannotBeSaved) {
  pid_t opener = start("Velora://NOPE_film7.png_0", "first");
  std::string shown = window("^Velora Photo$");
  ASSERT_FALSE(shown.empty()) << errors("first");
  EXPECT_TRUE(eventually([&] {
    return errors("first").find("The photo “NOPE” is not in the library") != std::string::npos;
  })) << errors("first");
  // Nothing to save: Ctrl+S opens no chooser.
  keys(shown, "ctrl+s");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(windowsNamed("^Save a Copy$").empty());
  keys(shown, "ctrl+w");
  EXPECT_EQ(ended(opener), 1);
}

// A session bus of the test's own that knows one service, the opener, started from `exec`.
class ServiceBus {
 public:
  ServiceBus(const fs::path& dir, const std::string& exec) {
    fs::create_directories(dir / "services");
    std::ofstream(dir / "services" / "org.velora.Open.service")
        << "[D-BUS Service]\nName=org.velora.Open\nExec=" << exec << "\n";
    // The session bus's usual rules, this service directory first (an installed opener's
    // service loses to it).
    std::ofstream(dir / "bus.conf") << "<busconfig><servicedir>" << (dir / "services").string()
                                    << "</servicedir><include>/usr/share/dbus-1/session.conf</include></busconfig>";
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::string config = "--config-file=" + (dir / "bus.conf").string();
    const char* args[] = {"dbus-daemon", config.c_str(), "--nofork", "--print-address=3", nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(args), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(fds[0]);
  }
  ~ServiceBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// As a desktop starts a D-Bus activatable handler: the bus starts the opener as a service
// (--gapplication-service) and hands it the link through org.freedesktop.Application.Open.
TEST_F(VeloraOpenWindow, StartedByDBusActivationItOpensTheLinkItIsHanded) {
  VELORA_REQUIRE_INSTALLED(onPath("gdbus") && onPath("dbus-daemon"), "gdbus (libglib2.0-bin) or dbus-daemon");
  ServiceBus bus(dir / "bus", std::string(VELORA_OPEN) + " --module " + VELORA_WIDGET_MODULE + " --library " +
                                  (dir / "library").string() + " --gapplication-service");
  ASSERT_FALSE(bus.address().empty());
  std::string link = "Velora://" + identifier + "_film7.png_0";
  std::string said = output("DBUS_SESSION_BUS_ADDRESS='" + bus.address() +
                            "' gdbus call --session --dest org.velora.Open --object-path /org/velora/Open "
                            "--method org.freedesktop.Application.Open \"['" +
                            link + "']\" '{}' 2>&1");
  EXPECT_EQ(said, "()");
  std::string photo = window("^Vivid Slide — one.jpg$");
  ASSERT_FALSE(photo.empty()) << said;
  std::string pid = output("xdotool getwindowpid " + photo);
  keys(photo, "ctrl+q");
  EXPECT_TRUE(eventually([&] { return kill(std::stoi(pid), 0) != 0; })) << "the activated opener did not quit";
}

// xdg-open with a display but outside a desktop session reads the handler from the desktop
// files' cache, where the scheme is written as the link spells it: both spellings must be
// registered there.
TEST(VeloraOpenDesktopFile, XdgOpenHandsBothSpellingsOfTheSchemeToTheOpener) {
  VELORA_REQUIRE_INSTALLED(onPath("xdg-open") && onPath("update-desktop-database"),
                           "xdg-open (xdg-utils) or update-desktop-database (desktop-file-utils)");
  char pattern[] = "/tmp/velora-open-xdg-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path dir = pattern;
  fs::create_directories(dir / "data" / "applications");
  fs::create_directories(dir / "bin");
  fs::copy_file(VELORA_OPEN_DESKTOP_FILE, dir / "data" / "applications" / "org.velora.Open.desktop");
  ASSERT_EQ(std::system(("update-desktop-database " + (dir / "data" / "applications").string()).c_str()), 0);
  // A stand-in velora-open, found on PATH as the desktop file's Exec line asks, notes its link.
  {
    std::ofstream fake(dir / "bin" / "velora-open");
    fake << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " << (dir / "opened").string() << "\n";
  }
  fs::permissions(dir / "bin" / "velora-open", fs::perms::owner_all);
  for (const std::string link : {"Velora://ID_film3.png_0", "velora://ID_film4.png_1"}) {
    std::string command = "env -i DISPLAY=" + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0") +
                          " PATH=" + (dir / "bin").string() + ":/usr/bin:/bin HOME=" + dir.string() +
                          " XDG_DATA_HOME=" + (dir / "data").string() + " XDG_DATA_DIRS=" + (dir / "none").string() +
                          " XDG_CONFIG_HOME=" + (dir / "config").string() + " xdg-open '" + link + "' 2>&1";
    std::string said = output(command);
    EXPECT_TRUE(eventually(
        [&] {
          std::ifstream in(dir / "opened");
          std::stringstream text;
          text << in.rdbuf();
          return text.str().find(link) != std::string::npos;
        },
        5))
        << link << ": " << said;
  }
  fs::remove_all(dir);
}

}  // namespace
