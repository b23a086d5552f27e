#pragma once
// MessagesPresenter: what the messaging host does with an extension's controller. It
// activates the controller on a conversation, presents it compact or expanded at the size
// the host gives each style, answers its style requests (on the main queue), runs layout
// passes, rotates the interface and takes pictures of the extension's view. Main thread.
#include <filesystem>
#include <map>
#include <memory>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/Image.h"
#include "messages/MessagesAppViewController.h"

namespace messages {

class VELORA_EXPORT MessagesPresenter {
 public:
  MessagesPresenter(std::shared_ptr<MSMessagesAppViewController> controller,
                    std::shared_ptr<MSConversation> conversation);
  ~MessagesPresenter();

  const std::shared_ptr<MSMessagesAppViewController>& controller() const { return controller_; }

  // The size of the extension's view in a style (defaults: compact 375 x 258, expanded
  // 375 x 600). Changing the size of the style on screen resizes the view at the next present.
  void setSize(MSMessagesAppPresentationStyle style, ui::CGSize size);
  ui::CGSize size(MSMessagesAppPresentationStyle style) const;

  bool isPresented() const { return presented_; }
  // Not on screen: activates on the conversation and brings the view on screen in `style`
  // (load, willBecomeActive, viewWillAppear, layout pass, viewDidAppear, didBecomeActive).
  // On screen: changes to `style` (willTransition, resize, layout pass, didTransition), also
  // when the style stays the same but its size changed.
  void present(MSMessagesAppPresentationStyle style);
  // Takes the view off screen and resigns the conversation.
  void dismiss();
  // Sets the interface orientation and runs a layout pass.
  void rotate(ui::UIInterfaceOrientation orientation);
  void layoutPass();

  // The extension's view as drawn now, at `scale` (0: the screen's scale).
  imaging::Image snapshot(double scale = 0) const;
  foundation::Status writeScreenshot(const std::filesystem::path& file, double scale = 0) const;

 private:
  void transition(MSMessagesAppPresentationStyle style);
  void applySize(MSMessagesAppPresentationStyle style);

  std::shared_ptr<MSMessagesAppViewController> controller_;
  std::shared_ptr<MSConversation> conversation_;
  std::map<MSMessagesAppPresentationStyle, ui::CGSize> sizes_;
  bool presented_ = false;
  std::shared_ptr<bool> alive_;  // style requests queued on the main queue check it
};

}  // namespace messages
