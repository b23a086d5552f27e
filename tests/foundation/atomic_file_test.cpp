/*
 * Checks writing a file by atomic replacement and reading it back under a size limit, on real
 * files in a folder made for each test. The write tests look at the content, at the permission
 * bits after the umask and at what is left in the folder. The read test runs a table of ordinary
 * and special files, each with a limit and either the expected content or the expected reason for
 * refusal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/FileModes.h"
#include "foundation/AtomicFile.h"

using namespace foundation;

namespace {

// A fresh folder per test, removed afterwards.
class AtomicFile : public ::testing::Test {
 protected:
  // Process id and test name keep parallel runs apart. Removing the folder first clears what a
  // killed run with the same id may have left.
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / ("atomic-" + std::to_string(getpid()) + "-" + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

using testfiles::modeOf;

// The process's umask, read without changing it.
unsigned currentUmask() {
  // The umask call can only report the mask by setting a new one, which other threads would
  // notice. The kernel prints it in octal, hence base 8: "0022" becomes 18.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
  ADD_FAILURE() << "no Umask line in /proc/self/status";
  return 0;
}

TEST_F(AtomicFile, ReplacesWholeAndReportsFailures) {
  auto file = dir_ / "text.txt";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("old")));
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("TESTO"), 0600));
  EXPECT_EQ(*readWholeFile(file, 100), "TESTO");
  EXPECT_EQ(modeOf(file), 0600u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);

  auto missing = writeFileAtomically(dir_ / "no-such-dir" / "x.txt", std::string_view("x"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("x.txt"), std::string::npos);
}

// The new file's mode is the one asked for less the umask, as the kernel applies it; a mode
// the old file had does not survive the replacement.
TEST_F(AtomicFile, NewFilesGetTheModeLessTheUmask) {
  // With a mask of 022 the expected modes are 0644, 0600 and 0644. All three writes hit the same
  // path, so the last one would show 0600 if the old file's mode were carried over.
  const unsigned mask = currentUmask();
  auto file = dir_ / "settings.json";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("{}"), 0666));
  EXPECT_EQ(modeOf(file), 0666u & ~mask);
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("{}"), 0600));
  EXPECT_EQ(modeOf(file), 0600u & ~mask);
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("{}"), 0644));
  EXPECT_EQ(modeOf(file), 0644u & ~mask);
}

TEST_F(AtomicFile, ReadsOnlyRegularFilesWithinTheBound) {
  ASSERT_TRUE(writeFileAtomically(dir_ / "five", std::string_view("12345")));
  ASSERT_TRUE(writeFileAtomically(dir_ / "empty", std::string_view("")));
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // Links are followed and the target decides: this one ends at a device and is refused, the next
  // one at a regular file and is read.
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero");
  std::filesystem::create_symlink("five", dir_ / "link-to-five");
  std::filesystem::create_directory(dir_ / "folder");

  // The limit is inclusive: five bytes pass with a limit of 5 and fail with 4, and an empty file
  // passes with 0.
  struct Case {
    const char* name;
    std::size_t limit;
    const char* content;  // null: refused
    const char* reason;   // part of the refusal
  };
  const Case cases[] = {
      {"five", 5, "12345", nullptr},
      {"five", 100, "12345", nullptr},
      {"empty", 0, "", nullptr},
      {"link-to-five", 5, "12345", nullptr},
      {"five", 4, nullptr, "larger than the 4 bytes"},
      {"fifo", 100, nullptr, "not a regular file"},      // no writer: would block forever
      {"zero", 1 << 20, nullptr, "not a regular file"},  // would never end
      {"folder", 100, nullptr, "not a regular file"},
      {"absent", 100, nullptr, "No such file"},
  };
  for (const Case& c : cases) {
    auto read = readWholeFile(dir_ / c.name, c.limit);
    if (c.content) {
      ASSERT_TRUE(read) << c.name << ": " << read.error().message;
      EXPECT_EQ(*read, c.content) << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      // A refusal must name the file as well as the reason.
      EXPECT_NE(read.error().message.find((dir_ / c.name).string()), std::string::npos) << read.error().message;
      EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << read.error().message;
    }
  }
}

}  // namespace
