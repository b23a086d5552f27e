#pragma once
// The conversation window: the transcript above, the extension's area below in the compact or
// expanded presentation (the header's switch, or the extension's own request), the
// conversations to pick from and a button to start one. Its widgets are the template
// ConversationWindow.ui in the program's resources; its actions (win.shoot, win.expanded,
// win.new-conversation) are declared together here, their keys in MessagesApplication.
// Closing the window ends the program. Main thread.
#include <adwaita.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ExtensionArea.h"
#include "Transcript.h"
#include "dispatch/Queue.h"
#include "gtk/Owned.h"
#include "messages/MessagesAppViewController.h"

namespace velora_messages {

class ConversationWindow {
 public:
  ConversationWindow(AdwApplication* app, std::shared_ptr<messages::MSMessagesAppViewController> controller);
  // Takes the window off the screen.
  ~ConversationWindow();
  ConversationWindow(const ConversationWindow&) = delete;
  ConversationWindow& operator=(const ConversationWindow&) = delete;

  GtkWindow* window() const { return window_.get(); }
  ExtensionArea& area() { return *area_; }
  // Shows the conversation `name` (made when new) with the extension in `style`.
  void open(const std::string& name, messages::MSMessagesAppPresentationStyle style);
  // The name shown.
  const std::string& name() const { return name_; }
  // Where the extension's area and controls are, and the window's switch (see ExtensionArea).
  void setLayoutReport(std::filesystem::path file);

 private:
  void addActions();
  // The transcript and the conversation's page (index.html) show the attachments as they are.
  void showAttachments();
  void applyStyle(messages::MSMessagesAppPresentationStyle style);
  void refreshConversationList();
  void askForNewConversation();
  void tell(const std::string& heading, const std::string& body);

  std::shared_ptr<dispatch::Queue> pageWriter_;  // its last writes finish after the window
  std::optional<std::size_t> pageShows_;         // attachments the page was last written with
  velora_gtk::Owned<GtkWindow> window_;
  GtkWidget* transcriptArea_;  // the window's, as the rest below
  GtkWidget* area_widget_;
  GtkWidget* expanded_;
  GtkDropDown* conversations_;
  AdwWindowTitle* title_;
  GtkLabel* cameraProblem_;
  std::unique_ptr<ExtensionArea> area_;
  std::unique_ptr<Transcript> transcript_;
  std::shared_ptr<messages::MSConversation> conversation_;
  std::string name_;
  bool updating_ = false;  // true while the window itself sets its controls
};

}  // namespace velora_messages
