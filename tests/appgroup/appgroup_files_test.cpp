// The store directory and its text files, in a temporary home.
#include <gtest/gtest.h>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "app_group_name.h"
#include "defaults/TempHome.h"
#include "foundation/Log.h"

using foundation::LogCapture;
using Strings = std::vector<std::string>;

namespace {

using appgrouptest::kGroup;

// Members are built in this order and destroyed in reverse: the temporary home stands before the
// store exists and outlives it, and the capture starts last.
class AppGroupFiles : public ::testing::Test {
 protected:
  TempHome home;
  std::shared_ptr<mySingleSharedDataWithExtensions> store = std::make_shared<mySingleSharedDataWithExtensions>();
  LogCapture log;

  std::string groupLine() const { return "directory group  file://" + home.container(kGroup).string() + "/"; }
  // Makes the container impossible: a file stands where the data directory should be.
  void blockContainer() {
    // Nothing can be created beneath a regular file, whatever the user's permissions, so this also
    // holds for a test run as root.
    TempHome::write(home.root() / "blocked", "x");
    setenv("XDG_DATA_HOME", (home.root() / "blocked").c_str(), 1);
  }
};

TEST_F(AppGroupFiles, StoreDirectoryIsTheContainerRoot) {
  foundation::URL directory = store->getDocumentsDirectory();
  EXPECT_EQ(directory.path(), home.container(kGroup));
  // "MyDirectory" is made as a side effect; the URL returned is its parent, the container root.
  EXPECT_TRUE(std::filesystem::is_directory(home.container(kGroup) / "MyDirectory"));
  // The second call fails to create "MyDirectory" and says nothing about it.
  EXPECT_EQ(store->getDocumentsDirectory(), directory);
  EXPECT_EQ(log.consoleLines(), (Strings{groupLine(), groupLine()}));
  EXPECT_TRUE(log.diagnostics().empty());
  EXPECT_FALSE(store->myBoolIsStarted());  // file operations do not touch the suite
}

TEST_F(AppGroupFiles, TextFileReadsNilBeforeAndTestoAfterAWrite) {
  EXPECT_EQ(store->metodoLeggiDatiInDirectory(), "nil");
  auto before = log.consoleLines();
  // The three lines are the directory, "File Letto", which is logged even though the read fails,
  // and the error naming the file.
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[1], "File Letto");
  EXPECT_NE(before[2].find("text.txt"), std::string::npos) << before[2];

  log.clear();
  store->metodoScriviDatiInDirectory();
  EXPECT_EQ(log.consoleLines(), (Strings{groupLine(), "File Scritto", "TESTO"}));
  EXPECT_EQ(TempHome::read(home.container(kGroup) / "text.txt"), "TESTO");

  log.clear();
  EXPECT_EQ(store->metodoLeggiDatiInDirectory(), "TESTO");
  EXPECT_EQ(log.consoleLines(), (Strings{groupLine(), "File Letto", "TESTO"}));
}

TEST_F(AppGroupFiles, TextFileThatIsNotUTF8ReadsNil) {
  // 0xC3 opens a two-byte UTF-8 sequence, but the "S" after it is no continuation byte, so the
  // text cannot be decoded.
  TempHome::write(home.container(kGroup) / "text.txt", "TE\xC3STO");
  EXPECT_EQ(store->metodoLeggiDatiInDirectory(), "nil");
}

TEST_F(AppGroupFiles, MessageFileHoldsTestoWhateverTheImage) {
  store->metodoScriviImmagineInDirectoryWithImgPassata(imaging::UIImage::empty());
  EXPECT_EQ(TempHome::read(home.container(kGroup) / "message.txt"), "TESTO");
  EXPECT_FALSE(std::filesystem::exists(home.container(kGroup) / "photowidget.txt"));
  EXPECT_FALSE(std::filesystem::exists(home.container(kGroup) / "text.txt"));
  // The directory line comes twice because this operation asks for the directory twice, while the
  // plain text write asks once.
  EXPECT_EQ(log.consoleLines(), (Strings{groupLine(), groupLine(), "File Scritto", "TESTO"}));
}

TEST_F(AppGroupFiles, WithoutAContainerTheDocumentsDirectoryServes) {
  blockContainer();
  // The fallback directory has to exist for the write to succeed; the failed-writes test leaves it
  // out for that reason.
  std::filesystem::create_directories(home.root() / "Documents");
  const std::string normal = "NORMAL - paths directory : [file://" + (home.root() / "Documents").string() + "/]";

  EXPECT_EQ(store->getDocumentsDirectory().path(), home.root() / "Documents");
  store->metodoScriviDatiInDirectory();
  EXPECT_EQ(TempHome::read(home.root() / "Documents" / "text.txt"), "TESTO");
  EXPECT_EQ(store->metodoLeggiDatiInDirectory(), "TESTO");
  auto lines = log.consoleLines();
  // One directory line each for the direct call, the write and the read.
  EXPECT_EQ(lines, (Strings{normal, normal, "File Scritto", "TESTO", normal, "File Letto", "TESTO"}));
  EXPECT_FALSE(std::filesystem::exists(home.root() / "Documents" / "MyDirectory"));
}

TEST_F(AppGroupFiles, FailedWritesAreLoggedAndTheOperationsGoOn) {
  blockContainer();  // and no documents directory either
  store->metodoScriviDatiInDirectory();
  store->metodoScriviImmagineInDirectoryWithImgPassata(imaging::UIImage::empty());
  EXPECT_EQ(store->metodoLeggiDatiInDirectory(), "nil");
  auto lines = log.consoleLines();
  // The same line counts as when the operations succeed: 3 for the text write, 4 for the image
  // write, 3 for the read. Each operation's last line, at index 2, 6 and 9, holds the error
  // instead of the text.
  ASSERT_EQ(lines.size(), 10u);
  for (std::size_t error : {2u, 6u})
    EXPECT_NE(lines[error].find("could not be saved"), std::string::npos) << lines[error];
  EXPECT_NE(lines[9].find("could not be opened"), std::string::npos) << lines[9];
}

}  // namespace
