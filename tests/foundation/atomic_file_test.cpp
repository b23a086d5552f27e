/*
 * Writes a file twice in a scratch directory and checks content, permissions and leftovers, then
 * checks that a failed write and a failed read come back as results to test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/AtomicFile.h"

using namespace foundation;

namespace {

TEST(AtomicFile, ReplacesWholeAndReportsFailures) {
  // The process id keeps test processes running at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("atomic-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "text.txt";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("old")));
  // Overwrites an existing file, so the mode check below covers replacement and not just creation.
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("TESTO"), 0600));
  EXPECT_EQ(*readWholeFile(file), "TESTO");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  auto missing = writeFileAtomically(dir / "no-such-dir" / "x.txt", std::string_view("x"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("x.txt"), std::string::npos);
  EXPECT_FALSE(readWholeFile(dir / "absent.txt"));
  std::filesystem::remove_all(dir);
}

}  // namespace
