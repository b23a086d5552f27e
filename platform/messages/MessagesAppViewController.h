#pragma once
// MSMessagesAppViewController: the base of a message extension's controller. The host tells
// it the conversation and the presentation style and calls the callbacks below; the
// controller asks for another style with requestPresentationStyle. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "messages/Conversation.h"
#include "ui/ViewController.h"

namespace messages {

using MSMessagesAppPresentationStyle = long;
constexpr MSMessagesAppPresentationStyle MSMessagesAppPresentationStyleCompact = 0;
constexpr MSMessagesAppPresentationStyle MSMessagesAppPresentationStyleExpanded = 1;

class VELORA_EXPORT MSMessage : public foundation::Object {
 public:
  std::string className() const override { return "MSMessage"; }
};

class VELORA_EXPORT MSMessagesAppViewController : public ui::UIViewController {
 public:
  // The conversation the host shows; none before the host activates the extension.
  std::shared_ptr<MSConversation> activeConversation() const { return conversation_; }
  MSMessagesAppPresentationStyle presentationStyle() const { return style_; }
  // Asks the host for `style`; the host changes it later on the main queue (and calls the
  // transition callbacks), or not at all when it has no presentation for the style.
  void requestPresentationStyle(MSMessagesAppPresentationStyle style);
  // Requested styles in order (what the host was asked, for hosts and tests to read).
  const std::vector<MSMessagesAppPresentationStyle>& requestedPresentationStyles() const { return requests_; }

  virtual void willBecomeActiveWithConversation(const std::shared_ptr<MSConversation>&) {}
  virtual void didBecomeActiveWithConversation(const std::shared_ptr<MSConversation>&) {}
  virtual void willResignActiveWithConversation(const std::shared_ptr<MSConversation>&) {}
  virtual void didResignActiveWithConversation(const std::shared_ptr<MSConversation>&) {}
  virtual void didReceiveMessage(const std::shared_ptr<MSMessage>&, const std::shared_ptr<MSConversation>&) {}
  virtual void didStartSendingMessage(const std::shared_ptr<MSMessage>&, const std::shared_ptr<MSConversation>&) {}
  virtual void didCancelSendingMessage(const std::shared_ptr<MSMessage>&, const std::shared_ptr<MSConversation>&) {}
  virtual void willTransitionToPresentationStyle(MSMessagesAppPresentationStyle) {}
  virtual void didTransitionToPresentationStyle(MSMessagesAppPresentationStyle) {}

  // For the host: who handles style requests, and what it presents.
  using StyleRequestHandler = std::function<void(MSMessagesAppPresentationStyle)>;
  void setStyleRequestHandler(StyleRequestHandler handler) { requestHandler_ = std::move(handler); }
  void setActiveConversation(std::shared_ptr<MSConversation> conversation) { conversation_ = std::move(conversation); }
  void setPresentationStyle(MSMessagesAppPresentationStyle style) { style_ = style; }

  std::string className() const override { return "MSMessagesAppViewController"; }

 private:
  std::shared_ptr<MSConversation> conversation_;
  MSMessagesAppPresentationStyle style_ = MSMessagesAppPresentationStyleCompact;
  StyleRequestHandler requestHandler_;
  std::vector<MSMessagesAppPresentationStyle> requests_;
};

}  // namespace messages
