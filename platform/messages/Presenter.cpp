/*
 * Takes one extension controller through its life on screen for a messaging host. present()
 * activates the controller or, once presented_ is set, hands over to transition(); dismiss()
 * resigns it and clears the flag. Both ways to the screen take the frame from sizes_ through
 * applySize() and then run a layout pass, so the pass sees the new bounds. Style requests from the
 * controller return through the main queue and end in transition() as well.
 */
#include "messages/Presenter.h"

#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "ui/Device.h"
#include "ui/Graphics.h"

namespace messages {

MessagesPresenter::MessagesPresenter(std::shared_ptr<MSMessagesAppViewController> controller,
                                     std::shared_ptr<MSConversation> conversation)
    : controller_(std::move(controller)), conversation_(std::move(conversation)), alive_(std::make_shared<bool>(true)) {
  sizes_[MSMessagesAppPresentationStyleCompact] = ui::CGSize{375, 258};
  sizes_[MSMessagesAppPresentationStyleExpanded] = ui::CGSize{375, 600};
  // The queued block keeps a weak reference, so a request still waiting when the presenter goes
  // away finds it expired and does not touch `this`. Queueing also keeps a request made inside a
  // callback from starting a transition in the middle of that callback. A request for the style
  // already shown is dropped.
  std::weak_ptr<bool> alive = alive_;
  controller_->setStyleRequestHandler([this, alive](MSMessagesAppPresentationStyle style) {
    dispatch::Queue::main()->async([this, alive, style] {
      if (alive.lock() && presented_ && style != controller_->presentationStyle()) transition(style);
    });
  });
}

MessagesPresenter::~MessagesPresenter() {
  *alive_ = false;
  controller_->setStyleRequestHandler(nullptr);
}

void MessagesPresenter::setSize(MSMessagesAppPresentationStyle style, ui::CGSize size) { sizes_[style] = size; }

ui::CGSize MessagesPresenter::size(MSMessagesAppPresentationStyle style) const {
  auto it = sizes_.find(style);
  return it == sizes_.end() ? ui::CGSize{375, 600} : it->second;
}

void MessagesPresenter::applySize(MSMessagesAppPresentationStyle style) {
  ui::CGSize s = size(style);
  controller_->view()->setFrame(ui::CGRect{0, 0, s.width, s.height});
}

void MessagesPresenter::layoutPass() { controller_->runLayoutPass(); }

void MessagesPresenter::present(MSMessagesAppPresentationStyle style) {
  if (presented_) {
    transition(style);
    return;
  }
  controller_->view();  // loads it (viewDidLoad) the first time
  controller_->setActiveConversation(conversation_);
  controller_->setPresentationStyle(style);
  applySize(style);
  controller_->willBecomeActiveWithConversation(conversation_);
  controller_->viewWillAppear(true);
  // Set before the layout pass, so a present() made from layout or from the callbacks below
  // changes the style and does not activate a second time.
  presented_ = true;
  layoutPass();
  controller_->viewDidAppear(true);
  controller_->didBecomeActiveWithConversation(conversation_);
}

void MessagesPresenter::transition(MSMessagesAppPresentationStyle style) {
  controller_->willTransitionToPresentationStyle(style);
  controller_->setPresentationStyle(style);
  applySize(style);
  layoutPass();
  controller_->didTransitionToPresentationStyle(style);
}

void MessagesPresenter::dismiss() {
  if (!presented_) return;
  controller_->willResignActiveWithConversation(conversation_);
  controller_->viewWillDisappear(true);
  presented_ = false;
  controller_->viewDidDisappear(true);
  controller_->didResignActiveWithConversation(conversation_);
}

void MessagesPresenter::rotate(ui::UIInterfaceOrientation orientation) {
  ui::UIApplication::sharedApplication().setStatusBarOrientation(orientation);
  if (presented_) layoutPass();
}

imaging::Image MessagesPresenter::snapshot(double scale) const {
  auto& view = controller_->view();
  ui::CGRect b = view->bounds();
  // The context is opaque and filled with white first, so parts the view leaves transparent come
  // out white. Begin and End must stay paired, so End runs even when there was no context to draw
  // into.
  ui::UIGraphicsBeginImageContextWithOptions(ui::CGSize{b.width, b.height}, true, scale);
  if (ui::CGContext* context = ui::UIGraphicsGetCurrentContext()) {
    context->fill(ui::UIColor::whiteColor());
    view->layer()->renderInContext(*context);
  }
  imaging::Image image = ui::UIGraphicsGetImageFromCurrentImageContext();
  ui::UIGraphicsEndImageContext();
  return image;
}

foundation::Status MessagesPresenter::writeScreenshot(const std::filesystem::path& file, double scale) const {
  imaging::Image image = snapshot(scale);
  if (!image || image->isEmpty()) return foundation::Error{"the extension's view has no size to draw"};
  auto png = imaging::encodePNG(*image);
  if (!png) return png.error();
  return foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*png));
}

}  // namespace messages
