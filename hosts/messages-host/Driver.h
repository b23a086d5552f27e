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
  explicit Driver(std::filesystem::path conversationFolder);

  // Runs one step; an Error says what was wrong with it (the script stops there).
  foundation::Status run(const Step& step);
  // The report: each step and its result, and the conversation's attachments.
  nlohmann::json report() const;

 private:
  foundation::Status present(const Step& step);
  foundation::Status tap(const Step& step);
  foundation::Status select(const Step& step);
  foundation::Status shutter();
  foundation::Status ensureController();
  void settle();

  std::shared_ptr<messages::MSConversation> conversation_;
  std::shared_ptr<messages::MSMessagesAppViewController> controller_;
  std::unique_ptr<messages::MessagesPresenter> presenter_;
  nlohmann::json steps_ = nlohmann::json::array();
  nlohmann::json last_;
};

}  // namespace messageshost
