/*
 * Checks how file URLs are spelt, and how the file manager and the text helpers turn them into
 * directories and files on disk. Each test that touches the disk first makes a TempHome, since the
 * places are looked up through environment variables that it points into a fresh directory. Those
 * variables belong to the whole process, so a test that changes one affects the lookups after it.
 * Failures come in two forms: a refused container is an empty result with one logged diagnostic,
 * while directory and text calls return an error whose message names the place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "defaults/TempHome.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"

using foundation::NSFileManager;
using foundation::URL;

namespace {

const std::string kGroup = "group.com.velora.extension";

TEST(FileURL, TextFormIsPercentEncodedWithDirectorySlash) {
  // A directory gets exactly one closing slash whether or not the path had one. The two bytes of
  // the accented letter are escaped separately, `..` is resolved before the text is made, and `#`
  // and `?` are escaped because they would otherwise begin a fragment or a query.
  const struct {
    std::filesystem::path path;
    bool directory;
    std::string expected;
  } cases[] = {
      {"/home/ada/Documents", true, "file:///home/ada/Documents/"},
      {"/home/ada/Documents/", true, "file:///home/ada/Documents/"},
      {"/tmp/a b/caff\xC3\xA8.txt", false, "file:///tmp/a%20b/caff%C3%A8.txt"},
      {"/tmp/x/../y#1?", false, "file:///tmp/y%231%3F"},
  };
  for (const auto& c : cases) EXPECT_EQ(URL::fileURLWithPath(c.path, c.directory).absoluteString(), c.expected);
  URL root = URL::fileURLWithPath("/srv/group", true);
  EXPECT_EQ(root.URLByAppendingPathComponent("text.txt", false).absoluteString(), "file:///srv/group/text.txt");
  EXPECT_EQ(foundation::describe(std::vector<URL>{root, URL::fileURLWithPath("/a", false)}),
            "[file:///srv/group/, file:///a]");
  // Appending to an empty URL leaves it empty, so a missing base does not turn into a relative
  // path.
  EXPECT_TRUE(URL().URLByAppendingPathComponent("text.txt", false).isEmpty());
}

TEST(FileManager, DocumentsFollowTheEnvironment) {
  TempHome home;
  auto& files = NSFileManager::defaultManager();
  auto documents = files->URLsForDirectory(foundation::NSDocumentDirectory, foundation::NSUserDomainMask);
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].path(), home.root() / "Documents");
  EXPECT_TRUE(documents[0].hasDirectoryPath());
  // Changed after the first lookup on purpose: the manager must read the variable at each call and
  // not remember the earlier answer.
  setenv("XDG_DOCUMENTS_DIR", (home.root() / "Papers").c_str(), 1);
  // Plain numbers work like the named constants. 9 with 1 is the user's documents directory again,
  // while directory 5 or domain 8 gives an empty list, not an error.
  EXPECT_EQ(files->URLsForDirectory(9, 1).at(0).path(), home.root() / "Papers");
  EXPECT_TRUE(files->URLsForDirectory(5, 1).empty());
  EXPECT_TRUE(files->URLsForDirectory(9, 8).empty());
}

TEST(FileManager, ContainerIsMadePrivateOnDemand) {
  TempHome home;
  auto& files = NSFileManager::defaultManager();
  auto container = files->containerURLForSecurityApplicationGroupIdentifier(kGroup);
  ASSERT_TRUE(container);
  EXPECT_EQ(container->path(), home.container(kGroup));
  EXPECT_EQ(container->absoluteString(), "file://" + home.container(kGroup).string() + "/");
  // The parent directory made on the way must be private as well as the container itself. The mask
  // 0777 drops the file type bits from st_mode and leaves the permissions.
  for (const auto& directory : {home.root() / "data" / "velora", home.container(kGroup)}) {
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << directory;
  }
  // Asking again finds the same directory.
  EXPECT_EQ(files->containerURLForSecurityApplicationGroupIdentifier(kGroup), container);
}

TEST(FileManager, NoContainerForBadIdentifiersOrPlaces) {
  TempHome home;
  auto& files = NSFileManager::defaultManager();
  // Joined to the containers' directory, these would name that directory itself, its parent, or
  // something other than a direct child. A new LogCapture for each one makes the count of one
  // diagnostic apply to that identifier alone.
  for (const char* bad : {"", ".", "..", "group/../../etc", "a/b"}) {
    foundation::LogCapture capture;
    EXPECT_FALSE(files->containerURLForSecurityApplicationGroupIdentifier(bad)) << bad;
    EXPECT_EQ(capture.diagnostics().size(), 1u) << bad;
  }
  // A file where the container should be, and a link to a directory elsewhere.
  TempHome::write(home.container("group.file"), "x");
  std::filesystem::create_directories(home.root() / "elsewhere");
  // The link leads to a real directory, yet it is refused: a container has to be a directory in
  // its own place.
  std::filesystem::create_symlink(home.root() / "elsewhere", home.container("group.link"));
  for (const char* group : {"group.file", "group.link"}) {
    foundation::LogCapture capture;
    EXPECT_FALSE(files->containerURLForSecurityApplicationGroupIdentifier(group)) << group;
    EXPECT_EQ(capture.diagnostics().size(), 1u) << group;
  }
  // A data home that cannot hold directories.
  TempHome::write(home.root() / "blocked", "x");
  // `blocked` is an ordinary file, so no directory can be made below it. This comes last because
  // it moves the container lookups away from the places used above.
  setenv("XDG_DATA_HOME", (home.root() / "blocked").c_str(), 1);
  foundation::LogCapture capture;
  EXPECT_FALSE(files->containerURLForSecurityApplicationGroupIdentifier(kGroup));
  EXPECT_EQ(capture.diagnostics().size(), 1u);
}

TEST(FileManager, CreateDirectoryFailsWhenItExists) {
  TempHome home;
  auto& files = NSFileManager::defaultManager();
  URL target = URL::fileURLWithPath(home.root() / "MyDirectory", true);
  EXPECT_TRUE(files->createDirectoryAtURL(target, false));
  EXPECT_TRUE(std::filesystem::is_directory(target.path()));
  auto again = files->createDirectoryAtURL(target, false);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message.find("MyDirectory"), std::string::npos);
  // Without intermediates the missing parent `a` is an error. With them the whole path is made,
  // and asking a second time succeeds, unlike the plain call above, which fails on an existing
  // directory.
  EXPECT_FALSE(files->createDirectoryAtURL(URL::fileURLWithPath(home.root() / "a" / "b", true), false));
  EXPECT_TRUE(files->createDirectoryAtURL(URL::fileURLWithPath(home.root() / "a" / "b", true), true));
  EXPECT_TRUE(files->createDirectoryAtURL(URL::fileURLWithPath(home.root() / "a" / "b", true), true));
  EXPECT_FALSE(files->createDirectoryAtURL(URL(), false));
}

TEST(FileManager, TextWritesAndReads) {
  TempHome home;
  URL file = URL::fileURLWithPath(home.root() / "text.txt", false);
  ASSERT_TRUE(foundation::writeStringAtomically("old", file));
  // The second write must replace the first text, neither refusing the existing file nor adding to
  // it.
  ASSERT_TRUE(foundation::writeStringAtomically("TESTO", file));
  EXPECT_EQ(TempHome::read(file.path()), "TESTO");  // no byte-order mark, no line end
  EXPECT_EQ(*foundation::stringWithContentsOfURL(file), "TESTO");

  // Reads and writes return different result types, so each is reduced to a Status and one loop
  // can check them all. `mentions` is the text the message has to contain.
  struct Failure {
    const char* name;
    foundation::Status status;
    const char* mentions;
  };
  // The byte FF never occurs in UTF-8. The file must exist before the table below is built,
  // because the reads and writes run while its rows are initialised.
  TempHome::write(home.root() / "binary.txt", "TE\xFFSTO");
  const Failure failures[] = {
      {"read missing",
       foundation::Status(
           foundation::stringWithContentsOfURL(URL::fileURLWithPath(home.root() / "absent.txt", false)).error()),
       "absent.txt"},
      {"read not UTF-8",
       foundation::Status(
           foundation::stringWithContentsOfURL(URL::fileURLWithPath(home.root() / "binary.txt", false)).error()),
       "binary.txt"},
      {"write in missing folder",
       foundation::writeStringAtomically("x", URL::fileURLWithPath(home.root() / "no" / "t.txt", false)), "t.txt"},
      {"write without place", foundation::writeStringAtomically("x", URL()), "no location"},
  };
  for (const auto& f : failures) {
    ASSERT_FALSE(f.status) << f.name;
    EXPECT_NE(f.status.error().message.find(f.mentions), std::string::npos)
        << f.name << ": " << f.status.error().message;
  }
  EXPECT_FALSE(foundation::stringWithContentsOfURL(URL()));
}

}  // namespace
