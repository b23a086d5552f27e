#pragma once
// Runs the steps of a script against a loaded message extension and records what happened.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Steps.h"
#include "foundation/Result.h"
#include "messages/Conversation.h"
#include "messages/Presenter.h"

namespace messageshost {

// Sets the cameras from what a user typed (see parseVirtualCamera), in listing order; one
// "none" for no camera, one "system" for the machine's cameras; none given changes nothing.
foundation::Status setCameras(const std::vector<std::string>& texts);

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
