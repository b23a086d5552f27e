#pragma once
// The conversation window: the transcript above, the extension's area below in the compact or
// expanded presentation (the header's switch, or the extension's own request), the
// conversations to pick from and a button to start one. Its widgets come from
// ConversationWindow.ui. Main thread.
#include <adwaita.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ExtensionArea.h"
#include "Transcript.h"
#include "messages/MessagesAppViewController.h"

namespace velora_messages {

class ConversationWindow {
 public:
  ConversationWindow(AdwApplication* app, std::shared_ptr<messages::MSMessagesAppViewController> controller);
  ~ConversationWindow();
  ConversationWindow(const ConversationWindow&) = delete;
  ConversationWindow& operator=(const ConversationWindow&) = delete;

  GtkWindow* window() const { return window_; }
  ExtensionArea& area() { return *area_; }
  // Shows the conversation `name` (made when new) with the extension in `style`.
  void open(const std::string& name, messages::MSMessagesAppPresentationStyle style);
  // Where the extension's area and controls are, and the window's switch (see ExtensionArea).
  void setLayoutReport(std::filesystem::path file);

 private:
  void applyStyle(messages::MSMessagesAppPresentationStyle style);
  void refreshConversationList();
  void askForNewConversation();

  GtkBuilder* builder_;
  GtkWindow* window_;
  GtkWidget* transcriptScroller_;
  GtkWidget* area_widget_;
  GtkToggleButton* expanded_;
  GtkDropDown* conversations_;
  std::unique_ptr<ExtensionArea> area_;
  std::unique_ptr<Transcript> transcript_;
  std::shared_ptr<messages::MSConversation> conversation_;
  std::string name_;
  bool updating_ = false;  // true while the window itself sets its controls
};

}  // namespace velora_messages
