// The conversation folder: copies at insertion, numbering, the index page, completions.
#include "messages/Conversation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"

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
  EXPECT_EQ(*foundation::readWholeFile(attachments[0]), "first");
  EXPECT_EQ(*foundation::readWholeFile(attachments[1]), "second");
  auto index = foundation::readWholeFile(dir / "chat" / "index.html");
  ASSERT_TRUE(index.ok());
  EXPECT_NE(index->find("src=\"001-temp.jpg\""), std::string::npos);
  EXPECT_NE(index->find("src=\"002-temp.jpg\""), std::string::npos);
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
  EXPECT_EQ(*foundation::readWholeFile(dir / "chat" / "007-old.jpg"), "old");
  auto index = *foundation::readWholeFile(dir / "chat" / "index.html");
  EXPECT_EQ(index.find("<photo>"), std::string::npos);  // names are escaped in the page
  EXPECT_NE(index.find("&lt;photo&gt;"), std::string::npos);
}

TEST_F(Conversation, AMissingFileOrABadNameIsAnErrorAndAddsNothing) {
  MSConversation conversation(dir / "chat");
  write("temp.jpg", "x");
  EXPECT_TRUE(insert(conversation, dir / "missing.jpg"));
  EXPECT_TRUE(insert(conversation, dir / "temp.jpg", std::string("../escape.jpg")));
  EXPECT_TRUE(insert(conversation, std::filesystem::path()));
  EXPECT_TRUE(conversation.attachments().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.jpg"));
}

}  // namespace
