#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/FileModes.h"
#include "foundation/UserFolders.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// A fresh temporary folder with the XDG variables pointing into it.
class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "user-folders-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

using testfiles::modeOf;

TEST_F(UserFolders, AbsoluteXdgVariablesCountAndRelativeOnesAreIgnored) {
  EXPECT_EQ(userFolder(UserFolder::data), root_ / "data");
  EXPECT_EQ(userFolder(UserFolder::config), root_ / "config");
  EXPECT_EQ(userFolder(UserFolder::cache), root_ / "cache");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  fs::path config = userFolder(UserFolder::config);
  EXPECT_TRUE(config.is_absolute()) << config;
  EXPECT_EQ(config.filename(), ".config");
}

// With HOME and every XDG variable unset, the folders are under the home the password
// database gives, never under /tmp. Run in a child, so that GLib meets no HOME at all.
TEST_F(UserFolders, WithoutHomeOrXdgTheyAreUnderThePasswordDatabasesHome) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_TRUE(entry && entry->pw_dir);
  const fs::path home = entry->pw_dir;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
      unsetenv(name);
    std::string found = userFolder(UserFolder::data).string() + "\n" + userFolder(UserFolder::config).string() + "\n" +
                        userFolder(UserFolder::cache).string() + "\n";
    ssize_t written = write(ends[1], found.data(), found.size());
    _exit(written == static_cast<ssize_t>(found.size()) ? 0 : 1);
  }
  close(ends[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, (home / ".local/share").string() + "\n" + (home / ".config").string() + "\n" +
                     (home / ".cache").string() + "\n");
}

// What the program makes for the user's private data is 0700, the XDG base folder too, even
// under the usual umask 022 (CTest also runs this test under that umask).
TEST_F(UserFolders, PrivateFoldersAreMadeForTheUserAlone) {
  auto folder = privateUserFolder(UserFolder::data, "velora/conversations");
  ASSERT_TRUE(folder) << folder.error().message;
  EXPECT_EQ(*folder, root_ / "data" / "velora" / "conversations");
  for (const fs::path& made : {root_ / "data", root_ / "data" / "velora", *folder}) EXPECT_EQ(modeOf(made), 0700u);
  // A folder that was there keeps its mode.
  fs::create_directories(root_ / "config" / "velora");
  fs::permissions(root_ / "config" / "velora", fs::perms(0750));
  ASSERT_TRUE(privateUserFolder(UserFolder::config, "velora"));
  EXPECT_EQ(modeOf(root_ / "config" / "velora"), 0750u);

  ASSERT_TRUE(createPrivateFile(root_ / "config" / "index.sqlite"));
  EXPECT_EQ(modeOf(root_ / "config" / "index.sqlite"), 0600u);
}

TEST_F(UserFolders, AFolderThatIsALinkOrAFileIsRefused) {
  fs::create_directories(root_ / "data");
  fs::create_directories(root_ / "elsewhere");
  fs::create_symlink(root_ / "elsewhere", root_ / "data" / "velora");
  auto linked = privateUserFolder(UserFolder::data, "velora/conversations");
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.error().message.find("it is a link"), std::string::npos) << linked.error().message;
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "conversations"));

  fs::create_directories(root_ / "config");
  {
    std::FILE* file = std::fopen((root_ / "config" / "velora").c_str(), "w");
    ASSERT_TRUE(file);
    std::fclose(file);
  }
  auto file = privateUserFolder(UserFolder::config, "velora");
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().message.find((root_ / "config" / "velora").string()), std::string::npos);
}

// A folder another user planted on the way is refused with a message naming it. Only root can
// give a folder away, so this needs root.
TEST_F(UserFolders, AFolderAnotherUserOwnsIsRefused) {
  if (geteuid() != 0) {
    // CI runs the tests as root (its set-up installs packages), so there this case always runs.
    if (std::getenv("CI")) FAIL() << "CI runs the tests as root, which this case needs to give a folder away";
    GTEST_SKIP() << "giving a folder to another user needs root";
  }
  const passwd* nobody = getpwnam("nobody");
  ASSERT_TRUE(nobody);
  fs::create_directories(root_ / "config" / "velora");
  ASSERT_EQ(chown((root_ / "config" / "velora").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  auto planted = privateUserFolder(UserFolder::config, "velora");
  ASSERT_FALSE(planted);
  EXPECT_NE(planted.error().message.find("belongs to another user"), std::string::npos) << planted.error().message;
  EXPECT_NE(planted.error().message.find((root_ / "config" / "velora").string()), std::string::npos);
  // Above the user's base folder nothing is checked: / belongs to root, /home to root.
  ASSERT_TRUE(makePrivateFolder(root_ / "data" / "mine", root_ / "data"));
}

}  // namespace
