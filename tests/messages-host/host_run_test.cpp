// messages-host runs as a person would run it: the shot it takes by default, what a
// screenshot shows right after a tap, a conversation that cannot be written, the page it
// writes for the conversation, and the temporary folder a run leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "foundation/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  auto text = foundation::readWholeFile(file, 1 << 30);
  return text ? *text : std::string();
}

class MessagesHostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/messages-host-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "tmp");
  }
  void TearDown() override { fs::remove_all(dir); }

  struct Run {
    int status = -1;
    std::string err;
    nlohmann::json report;
  };
  // Runs the host on `steps` (each quoted) with its own TMPDIR, stopping it after a minute.
  Run host(const std::string& steps, const fs::path& conversation) {
    std::string command = "TMPDIR=" + (dir / "tmp").string() + " timeout 60 " + std::string(MESSAGES_HOST) +
                          " --now 2026-12-18T11:30:00Z --conversation " + conversation.string() + " --report " +
                          (dir / "report.json").string() + " 'camera-access grant' 'cameras back=scene front=scene' " +
                          "'present expanded 375x600' 'wait 3.5' " + steps + " >/dev/null 2>" + (dir / "err").string();
    int raw = std::system(command.c_str());
    Run run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "err"), nullptr};
    run.report = nlohmann::json::parse(slurp(dir / "report.json"), nullptr, false);
    return run;
  }
  fs::path dir;
};

// Width and height from a baseline or progressive JPEG's frame header.
std::pair<int, int> jpegSize(const fs::path& file) {
  std::string bytes = slurp(file);
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  for (std::size_t at = 2; at + 9 < bytes.size();) {
    if (byte(at) != 0xFF) return {0, 0};
    unsigned marker = byte(at + 1);
    std::size_t length = (byte(at + 2) << 8) | byte(at + 3);
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
      return {(byte(at + 7) << 8) | byte(at + 8), (byte(at + 5) << 8) | byte(at + 6)};
    at += 2 + length;
  }
  return {0, 0};
}

TEST_F(MessagesHostRun, TheDefaultDeviceGivesTheShotTheReadmePromises) {
  Run run = host("'tap shutter'", dir / "conversation");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(dir / "conversation" / "001-temp.jpg")) << run.err;
  EXPECT_EQ(jpegSize(dir / "conversation" / "001-temp.jpg"), std::make_pair(2250, 3000));
}

// The tray fades in over 0.3 s when add-stickers is tapped; a screenshot right after shows it
// open, as a person sees it once the tap has taken effect.
TEST_F(MessagesHostRun, AScreenshotRightAfterATapShowsWhatTheTapDid) {
  Run run = host("'tap add-stickers' 'screenshot " + (dir / "open.png").string() + "'", dir / "conversation");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.report.is_object()) << run.err;
  EXPECT_GT(run.report["steps"].back()["result"].value("animationsWaited", 0.0), 0.0) << run.report.dump();
  // The tray's white background, where the camera picture shows while the tray is closed.
  std::string command = "pngtopnm " + (dir / "open.png").string() + " | pnmcut -left 60 -top 900 -width 1 -height 1" +
                        " | pnmnoraw | tail -n 1 > " + (dir / "pixel").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream pixel(slurp(dir / "pixel"));
  int r = 0, g = 0, b = 0;
  ASSERT_TRUE(pixel >> r >> g >> b);
  EXPECT_GT(std::min({r, g, b}), 240) << r << "," << g << "," << b;
}

// A path through a regular file: no folder can be made there, for root either.
TEST_F(MessagesHostRun, AShotThatCannotBeInsertedIsReportedAndFailsTheRun) {
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "blocker", std::string_view("not a folder")).ok());
  Run run = host("'tap shutter'", dir / "blocker" / "conversation");
  EXPECT_EQ(run.status, 1) << run.err;
  ASSERT_TRUE(run.report.is_object()) << run.err;
  const auto& shot = run.report["steps"].back()["result"];
  EXPECT_EQ(shot["inserted"], false) << shot.dump();
  EXPECT_NE(shot.value("error", "").find("Not a directory"), std::string::npos) << shot.dump();
  EXPECT_EQ(run.report["failedInsertions"].size(), 1u);
  EXPECT_NE(run.err.find("could not be inserted"), std::string::npos) << run.err;
}

// The page lists what the folder held before the run and the new shot, names made safe.
TEST_F(MessagesHostRun, TheConversationPageShowsEveryAttachmentOldestFirst) {
  fs::create_directories(dir / "conversation");
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "conversation" / "001-a <b>.jpg", std::string_view("x")).ok());
  Run run = host("'tap shutter'", dir / "conversation");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = slurp(dir / "conversation" / "index.html");
  const auto old = page.find("<img src=\"001-a%20%3Cb%3E.jpg\" alt=\"001-a &lt;b&gt;.jpg\">");
  const auto shot = page.find("<img src=\"002-temp.jpg\"");
  EXPECT_NE(old, std::string::npos) << page;
  EXPECT_NE(shot, std::string::npos) << page;
  EXPECT_LT(old, shot);
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
}

TEST_F(MessagesHostRun, ARunThatTookAShotLeavesNoTemporaryFolder) {
  Run run = host("'tap shutter' 'tap shutter'", dir / "conversation");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / "conversation" / "002-temp.jpg"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir / "tmp")) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

}  // namespace
