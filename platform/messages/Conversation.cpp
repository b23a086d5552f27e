/*
 * Keeps inserted files as numbered entries of one folder and remembers them in memory. The
 * constructor rebuilds the list and the next number from the names already in the folder, so a
 * conversation carries on after a restart. An insertion checks the name, places the file through
 * copyIn, records a failure if there was one, and then queues the completion. The mutex guards the
 * counter and both lists.
 */
#include "messages/Conversation.h"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/UserFolders.h"
#include "messages/AttachmentFile.h"
#include "messages/FrameworkQueue.h"

namespace messages {
namespace {
// Matches the names copyIn makes: at least three digits, a dash and something after it.
// "001-temp.jpg" and "1000-a.png" match, while "01-a.png" and "index.html" do not and are left out
// of the attachments.
const std::regex kNumbered("^([0-9]{3,})-.+");
}  // namespace

MSConversation::MSConversation(std::filesystem::path folder) : folder_(std::move(folder)) {
  // A conversation is the user's alone: its folder is made 0700.
  if (auto made = foundation::makePrivateFolder(folder_, {}); !made)
    foundation::Log::diagnostic("messages: cannot make the conversation folder: " + made.error().message);
  std::error_code ec;
  localID_ = "local-participant";
  std::vector<std::filesystem::path> existing;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    std::smatch m;
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && std::regex_match(name, m, kNumbered)) {
      // One above the highest number found, so gaps are not refilled: with 001-a.jpg and 007-b.jpg
      // the next file is 008.
      nextNumber_ = std::max(nextNumber_, std::stoi(m[1].str()) + 1);
      existing.push_back(entry.path());
    }
  }
  // Directory iteration has no set order; the zero-padded numbers let a sort by path restore the
  // order of insertion.
  std::sort(existing.begin(), existing.end());
  attachments_ = std::move(existing);
}

std::vector<std::filesystem::path> MSConversation::attachments() const {
  foundation::MutexLock lock(mutex_);
  return attachments_;
}

std::vector<std::string> MSConversation::failedInsertions() const {
  foundation::MutexLock lock(mutex_);
  return failures_;
}

// The lock is held through the file work as well, so two insertions at once cannot take the same
// number, and the list keeps the order of the numbers.
foundation::Status MSConversation::copyIn(const std::filesystem::path& source, const std::string& name) {
  foundation::MutexLock lock(mutex_);
  char number[16];
  std::snprintf(number, sizeof number, "%03d", nextNumber_);
  std::filesystem::path target = folder_ / (std::string(number) + "-" + name);
  if (auto placed = placeAttachment(source, target); !placed) return placed.error();
  // Advanced only once the file is in place, so a failed insertion uses up no number.
  ++nextNumber_;
  attachments_.push_back(target);
  // One sync makes the attachment's name last; its data already does.
  if (auto synced = syncDirectory(folder_); !synced) foundation::Log::diagnostic("messages: " + synced.error().message);
  return foundation::okStatus();
}

void MSConversation::insertAttachment(const foundation::URL& url, std::optional<std::string> alternateFilename,
                                      Completion completion) {
  std::optional<foundation::Error> error;
  std::string name =
      alternateFilename && !alternateFilename->empty() ? *alternateFilename : url.path().filename().string();
  // The name becomes part of a single file name, so a slash is refused: "a/b.jpg" would turn into
  // a file b.jpg in a subfolder "001-a".
  if (url.isEmpty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    error = foundation::Error{"messages: no file to attach (" + url.absoluteString() + ")"};
  } else if (auto copied = copyIn(url.path(), name); !copied) {
    error = copied.error();
  }
  if (error) {
    foundation::Log::diagnostic("messages: nothing was inserted into " + folder_.string() + ": " + error->message);
    // copyIn has let go of the mutex by now, so taking it again here does not deadlock.
    foundation::MutexLock lock(mutex_);
    failures_.push_back(error->message);
  }
  // Queued for failures too, and after the mutex is released. The error is captured by value
  // because this call may have returned before the completion runs.
  if (completion) frameworkQueue()->async([completion = std::move(completion), error] { completion(error); });
}

}  // namespace messages
