#pragma once
// MSConversation: the conversation the extension runs in. It is a folder a person can open:
// each inserted attachment is kept in it as the file was at the moment of insertion (linked
// or copied, see AttachmentFile.h), numbered in order ("001-temp.jpg", "002-temp.jpg", ...).
// Numbering continues after what the folder already holds, so nothing earlier is overwritten.
// The page that shows them is the messaging host's to write (ConversationPage.h). Thread-safe.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Result.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/URL.h"

namespace messages {

class VELORA_EXPORT MSConversation : public foundation::Object {
 public:
  using Completion = std::function<void(std::optional<foundation::Error> error)>;

  // A conversation kept in `folder` (made when missing).
  explicit MSConversation(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  const std::string& localParticipantIdentifier() const { return localID_; }

  // Keeps the file at `url` in the conversation now, as it is (named by `alternateFilename`,
  // else by the file's own name), on disk for good before `completion` is called on a queue
  // of the messaging framework, with an error when the file could not be read or kept. A
  // failed insertion is also logged on the diagnostic channel and kept in failedInsertions(),
  // so the host can tell a person even when the extension ignores the error.
  void insertAttachment(const foundation::URL& url, std::optional<std::string> alternateFilename,
                        Completion completion);

  // The attachments inserted so far, in order (their copies in the folder).
  std::vector<std::filesystem::path> attachments() const;
  // The reasons of the insertions that failed, in order.
  std::vector<std::string> failedInsertions() const;

  std::string className() const override { return "MSConversation"; }
  std::string description() const override { return "<MSConversation " + folder_.string() + ">"; }

 private:
  foundation::Status copyIn(const std::filesystem::path& source, const std::string& name);

  std::filesystem::path folder_;
  std::string localID_;
  mutable foundation::Mutex mutex_;
  int nextNumber_ GUARDED_BY(mutex_) = 1;
  std::vector<std::filesystem::path> attachments_ GUARDED_BY(mutex_);
  std::vector<std::string> failures_ GUARDED_BY(mutex_);
};

}  // namespace messages
