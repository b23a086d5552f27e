#pragma once
// Runs the steps of a script against a loaded message extension and records what happened.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Steps.h"
#include "foundation/Result.h"
#include "messages/Conversation.h"
#include "messages/Presenter.h"

namespace messageshost {

class Driver {
 public:
  // Keeps the conversation in `conversationFolder`; the device is the phone until a device
  // step chooses another.
  explicit Driver(std::filesystem::path conversationFolder);

  // Runs one step; an Error says what was wrong with it (the script stops there).
  foundation::Status run(const Step& step);
  // The report: each step and its result, the conversation's attachments and the reasons of
  // the insertions that failed.
  nlohmann::json report() const;
  // How many insertions into the conversation failed so far.
  std::size_t failedInsertions() const { return conversation_->failedInsertions().size(); }
  const messages::MSConversation& conversation() const { return *conversation_; }

 private:
  foundation::Status present(const Step& step);
  foundation::Status tap(const Step& step);
  foundation::Status select(const Step& step);
  foundation::Status shutter();
  foundation::Status ensureController();
  void settle();
  // Before a screenshot: runs what is due on the main queue, then lets the view animations in
  // progress reach their end (the clock moves on by their remaining time) and runs what that
  // made due. Returns the clock seconds it waited.
  double finishWhatIsDue();

  std::shared_ptr<messages::MSConversation> conversation_;
  std::shared_ptr<messages::MSMessagesAppViewController> controller_;
  std::unique_ptr<messages::MessagesPresenter> presenter_;
  nlohmann::json steps_ = nlohmann::json::array();
  nlohmann::json last_;
};

}  // namespace messageshost
