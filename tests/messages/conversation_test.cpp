// The conversation folder: copies at insertion, numbering, completions.
#include "messages/Conversation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/TemporaryDirectory.h"

namespace {
using messages::MSConversation;

class Conversation : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/conversation-test-XXXXXX";
    dir = mkdtemp(pattern);
    dispatch::MainLoop::bindToCurrentThread();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(foundation::writeFileAtomically(dir / name, text).ok());
  }
  // Inserts and waits for the completion; its error and whether it ran on the main thread.
  std::optional<foundation::Error> insert(MSConversation& c, const std::filesystem::path& file,
                                          std::optional<std::string> name = std::nullopt) {
    std::atomic<bool> done{false};
    std::optional<foundation::Error> result;
    c.insertAttachment(foundation::URL::fileURLWithPath(file, false), name, [&](std::optional<foundation::Error> e) {
      onMain = dispatch::MainLoop::isMainThread();
      result = e;
      done = true;
    });
    while (!done) std::this_thread::yield();
    return result;
  }
  std::filesystem::path dir;
  bool onMain = true;
};

TEST_F(Conversation, EachInsertionKeepsTheFileAsItWasThen) {
  MSConversation conversation(dir / "chat");
  write("temp.jpg", "first");
  EXPECT_FALSE(insert(conversation, dir / "temp.jpg"));
  EXPECT_FALSE(onMain);
  write("temp.jpg", "second");  // the next shot overwrites the source
  EXPECT_FALSE(insert(conversation, dir / "temp.jpg"));
  auto attachments = conversation.attachments();
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0], dir / "chat" / "001-temp.jpg");
  struct stat folder {};
  ASSERT_EQ(stat((dir / "chat").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u) << "a conversation is the user's alone";
  EXPECT_EQ(*foundation::readWholeFile(attachments[0], 1 << 20), "first");
  EXPECT_EQ(*foundation::readWholeFile(attachments[1], 1 << 20), "second");
}

TEST_F(Conversation, NumberingContinuesAfterWhatTheFolderHolds) {
  std::filesystem::create_directories(dir / "chat");
  write("chat/007-old.jpg", "old");
  write("temp.jpg", "new");
  MSConversation conversation(dir / "chat");
  EXPECT_EQ(conversation.attachments().size(), 1u);
  EXPECT_FALSE(insert(conversation, dir / "temp.jpg", std::string("My <photo>.jpg")));
  auto attachments = conversation.attachments();
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[1].filename(), "008-My <photo>.jpg");
  EXPECT_EQ(*foundation::readWholeFile(dir / "chat" / "007-old.jpg", 1 << 20), "old");
}

// A file of the process's temporary directory is kept by link where it can be, else by copy
// (here: a conversation on another filesystem); either way the next shot, written to the same
// name by rename, leaves what was inserted as it was.
TEST_F(Conversation, AnInsertedTemporaryFileKeepsItsContentWhenTheNextShotReplacesIt) {
  std::filesystem::path temp = foundation::NSTemporaryDirectory() + "conversation-test-shot.jpg";
  struct stat tempInfo {
  }, shmInfo{};
  ASSERT_EQ(stat(foundation::NSTemporaryDirectory().c_str(), &tempInfo), 0);
  bool otherDevice = stat("/dev/shm", &shmInfo) == 0 && shmInfo.st_dev != tempInfo.st_dev;
  struct Case {
    const char* name;
    std::filesystem::path folder;
    bool linked;
  };
  std::vector<Case> cases{{"same filesystem", dir / "chat", true}};
  char shm[] = "/dev/shm/conversation-test-XXXXXX";
  if (otherDevice && mkdtemp(shm)) cases.push_back({"another filesystem", std::filesystem::path(shm) / "chat", false});
  for (const auto& c : cases) {
    MSConversation conversation(c.folder);
    ASSERT_TRUE(foundation::writeFileAtomically(temp, std::string_view("first shot"), 0600).ok());
    EXPECT_FALSE(insert(conversation, temp)) << c.name;
    ASSERT_TRUE(foundation::writeFileAtomically(temp, std::string_view("second shot"), 0600).ok());
    EXPECT_FALSE(insert(conversation, temp)) << c.name;
    auto attachments = conversation.attachments();
    ASSERT_EQ(attachments.size(), 2u) << c.name;
    EXPECT_EQ(*foundation::readWholeFile(attachments[0], 1 << 20), "first shot") << c.name;
    EXPECT_EQ(*foundation::readWholeFile(attachments[1], 1 << 20), "second shot") << c.name;
    struct stat info {};
    ASSERT_EQ(stat(attachments[1].c_str(), &info), 0);
    struct stat source {};
    ASSERT_EQ(stat(temp.c_str(), &source), 0);
    EXPECT_EQ(info.st_ino == source.st_ino, c.linked) << c.name;
    // A link shares the file, so it is made read-only; a copy is the conversation's own.
    // Either way the picture is the user's alone, and so is the shot's scratch file.
    EXPECT_EQ(info.st_mode & 07777, c.linked ? 0400u : 0600u) << c.name;
    EXPECT_EQ(source.st_mode & 077, 0u) << c.name;
  }
  std::filesystem::remove(temp);
  if (cases.size() > 1) std::filesystem::remove_all(shm);
  if (!otherDevice) GTEST_SKIP() << "/dev/shm is not another filesystem here: the copy across filesystems is untested";
}

// Files elsewhere are copied, so even a write in place into the original after insertion
// leaves the attachment as it was.
TEST_F(Conversation, AnyOtherFileIsCopied) {
  MSConversation conversation(dir / "chat");
  write("photo.jpg", "as inserted");
  EXPECT_FALSE(insert(conversation, dir / "photo.jpg"));
  {
    std::ofstream inPlace(dir / "photo.jpg", std::ios::binary | std::ios::trunc);
    inPlace << "changed in place";
  }
  auto attachments = conversation.attachments();
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(*foundation::readWholeFile(attachments[0], 1 << 20), "as inserted");
}

TEST_F(Conversation, AMissingFileOrABadNameIsAnErrorAndAddsNothing) {
  MSConversation conversation(dir / "chat");
  write("temp.jpg", "x");
  foundation::LogCapture log;
  EXPECT_TRUE(insert(conversation, dir / "missing.jpg"));
  EXPECT_TRUE(insert(conversation, dir / "temp.jpg", std::string("../escape.jpg")));
  EXPECT_TRUE(insert(conversation, std::filesystem::path()));
  EXPECT_TRUE(conversation.attachments().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.jpg"));
  // Each failure is told even to a caller that ignores the error.
  EXPECT_EQ(conversation.failedInsertions().size(), 3u);
  EXPECT_EQ(log.diagnostics().size(), 3u);
}

// A folder no file can be made in (here a path through a regular file, which stops root too).
TEST_F(Conversation, AFolderThatCannotBeWrittenFailsTheInsertionAndSaysWhy) {
  write("blocker", "a file where the folder's parent should be");
  write("temp.jpg", "shot");
  foundation::LogCapture log;
  MSConversation conversation(dir / "blocker" / "chat");
  auto error = insert(conversation, dir / "temp.jpg");
  ASSERT_TRUE(error);
  EXPECT_TRUE(conversation.attachments().empty());
  ASSERT_EQ(conversation.failedInsertions().size(), 1u);
  EXPECT_EQ(conversation.failedInsertions()[0], error->message);
  EXPECT_NE(error->message.find("Not a directory"), std::string::npos) << error->message;
  bool told = false;
  for (const auto& line : log.diagnostics()) told = told || line.find(error->message) != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
