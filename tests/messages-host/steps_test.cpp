// messages-host refuses step arguments it cannot act on, naming the step, instead of acting on
// them or running away.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class MessagesHostSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/messages-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  struct Run {
    // Stays -1 when the command did not exit normally, so it cannot be mistaken for an exit code.
    int status = -1;
    std::string err;
  };
  // Runs the host on `steps` (each quoted), stopping it after a minute if it does not end.
  Run host(const std::string& steps) {
    // The steps go into the shell command unchanged, so callers must quote each one. If the time
    // runs out, timeout exits with 124, which matches neither status expected below.
    std::string command = "timeout 60 " + std::string(MESSAGES_HOST) + " --now 2026-12-18T11:30:00Z --conversation " +
                          (dir / "conversation").string() + " " + steps + " >/dev/null 2>" + (dir / "err").string();
    int raw = std::system(command.c_str());
    std::ifstream in(dir / "err");
    std::stringstream text;
    text << in.rdbuf();
    return Run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
  }
  fs::path dir;
};

TEST_F(MessagesHostSteps, RefusesNumbersItCannotActOn) {
  // Put before the select and slider steps so that they follow a valid presentation. The message
  // must then name the second step, not the first.
  const std::string shown = "'present expanded 375x600' ";
  for (const std::string step : {"orientation 1e300", "orientation nan", "orientation 7", "wait nan", "wait 1e300",
                                 "wait -1", "wait inf", "present expanded infxinf", "present expanded 1e300x600",
                                 "present expanded 375x600x2", "present expanded 0x600"}) {
    Run run = host("'" + step + "'");
    // Status 2 means a refused argument, and the message must quote the step as it was given.
    EXPECT_EQ(run.status, 2) << step << "\n" << run.err;
    EXPECT_NE(run.err.find("step \"" + step + "\""), std::string::npos) << run.err;
  }
  for (const std::string step : {"select 1e300", "select -1", "select 1.5", "slider nan", "slider 1e300"}) {
    Run run = host(shown + "'" + step + "'");
    EXPECT_EQ(run.status, 2) << step << "\n" << run.err;
    EXPECT_NE(run.err.find("step \"" + step + "\""), std::string::npos) << run.err;
  }
}

// The counterpart to the refusals: fractional sizes and orientation 0 are valid, so a stricter
// check must not reject them.
TEST_F(MessagesHostSteps, TakesNumbersInRange) {
  Run run = host("'orientation 3' 'present expanded 375.5x600' 'slider 0.5' 'wait 2.5' 'orientation 0'");
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
