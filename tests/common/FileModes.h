#pragma once
// The permission bits of a file or folder as the tests compare them (the link itself, not its
// target); a failing lstat is reported as a test failure and reads as 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace testfiles {

inline unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

}  // namespace testfiles
