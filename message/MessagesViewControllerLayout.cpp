// The life cycle of MessagesViewController and its layout step.
#include "MessagesViewController.h"
#include "foundation/Locale.h"
#include "foundation/Log.h"
#include "imaging/ImageNamed.h"
#include "ui/Device.h"

using foundation::NSLog;

MessagesViewController::MessagesViewController() = default;

// Lets queued blocks and actions refer to the controller without keeping it alive. It needs a
// shared_ptr that already owns the controller, so it cannot be used in the constructor.
std::weak_ptr<MessagesViewController> MessagesViewController::weakSelf() {
  return std::static_pointer_cast<MessagesViewController>(shared_from_this());
}

// Prepares what does not depend on the view's size: texts, the tray's data and the slider's look.
// Sizes and positions wait for metodoSettaViewLayout, and the camera for viewWillAppear.
void MessagesViewController::viewDidLoad() {
  MSMessagesAppViewController::viewDidLoad();

  auto languages = foundation::Locale::preferredLanguages();
  if (languages.empty())
    NSLog("Lingua : %@");
  else
    NSLog("Lingua : %@", {languages[0]});
  // Only the exact tag "it-IT" matches; "it" or "it-CH" leaves the label's text alone.
  if (!languages.empty() && languages[0] == "it-IT" && myLabelOnlyItalian)
    myLabelOnlyItalian->setText("Ruota il dispositivo in Verticale per usare Velora Camera");
  // Hidden until viewWillLayoutSubviews finds a landscape orientation.
  if (myViewOnlyItalian) myViewOnlyItalian->setAlpha(0);

  auto self = weakSelf();
  // The permission request comes three seconds after loading, and not at all if the controller is
  // gone by then.
  dispatch::Queue::main()->after(3.0, [self] {
    if (auto strong = self.lock()) strong->checkDeviceAuthorizationStatus();
  });

  if (myTableView) {
    // The controller plays both roles for the table; each cast picks the base class that the
    // setter takes.
    auto me = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    myTableView->setDelegate(std::static_pointer_cast<ui::UITableViewDelegate>(me));
    myTableView->setDataSource(std::static_pointer_cast<ui::UITableViewDataSource>(me));
  }
  if (myViewLoghetto) myViewLoghetto->setBackgroundColor(ui::UIColor::clearColor());
  if (myImageViewLoghetto) myImageViewLoghetto->setBackgroundColor(ui::UIColor::clearColor());

  myArrStickers.clear();
  // Gives "0.png" to "31.png", so a row's number is also its picture's number. The list is cleared
  // first so that loading again does not double it, and filled before reloadData asks for the row
  // count.
  for (int i = 0; i < 32; ++i) myArrStickers.push_back(foundation::formatLog("%i.png", {static_cast<long long>(i)}));
  if (myTableView) myTableView->reloadData();

  if (myViewBgSlider) {
    myViewBgSlider->layer()->setCornerRadius(12);
    // This is minus a quarter turn, which stands the slider upright. The frame read later in the
    // layout is that of the turned view: bounds of 200 by 40 give a frame 40 wide and 200 high.
    myViewBgSlider->setTransform(ui::CGAffineTransformMakeRotation(-1.5707963267948966));
  }
  if (mySliderExposure)
    mySliderExposure->setThumbImage(imaging::imageNamed("OrangeTumb.png"), ui::UIControlStateNormal);

  auto label = myLabelTouchToShoot;
  // Fades the hint over 0.3 seconds after a wait of 8. The block holds the label itself, so it
  // does not need the controller.
  ui::UIView::animateWithDuration(
      0.3, 8.0, ui::UIViewAnimationOptionCurveEaseOut,
      [label] {
        if (label) label->setAlpha(0);
      },
      nullptr);
}

// Runs at each appearance, so each one gets a new session. AvviaCamera also makes the preview
// layer, which the layout in viewDidAppear then sizes.
void MessagesViewController::viewWillAppear(bool) {
  MSMessagesAppViewController::viewWillAppear(true);
  // The conversation the host shows, so that the picture reaches the person's conversation.
  savedConversation = activeConversation();
  if (myActivi) myActivi->stopAnimating();
  AvviaCamera();
}

// The layout reads the root view's frame, so it waits until the view is on screen with its real
// size.
void MessagesViewController::viewDidAppear(bool) {
  MSMessagesAppViewController::viewDidAppear(true);
  metodoSettaViewLayout();
}

// A new style changes the view's size, so everything is placed again. The style itself is not
// used: the layout goes by the view's shape.
void MessagesViewController::didTransitionToPresentationStyle(messages::MSMessagesAppPresentationStyle) {
  metodoSettaViewLayout();
}

void MessagesViewController::didBecomeActiveWithConversation(const std::shared_ptr<messages::MSConversation>&) {}
void MessagesViewController::willResignActiveWithConversation(const std::shared_ptr<messages::MSConversation>&) {}
void MessagesViewController::didReceiveMessage(const std::shared_ptr<messages::MSMessage>&,
                                               const std::shared_ptr<messages::MSConversation>&) {}
void MessagesViewController::didStartSendingMessage(const std::shared_ptr<messages::MSMessage>&,
                                                    const std::shared_ptr<messages::MSConversation>&) {}
void MessagesViewController::didCancelSendingMessage(const std::shared_ptr<messages::MSMessage>&,
                                                     const std::shared_ptr<messages::MSConversation>&) {}
void MessagesViewController::willTransitionToPresentationStyle(messages::MSMessagesAppPresentationStyle) {}

void MessagesViewController::didReceiveMemoryWarning() { MSMessagesAppViewController::didReceiveMemoryWarning(); }

// Landscape shows the notice centred and portrait hides it; with an unknown orientation it stays
// as it was.
void MessagesViewController::viewWillLayoutSubviews() {
  if (!myViewOnlyItalian) return;
  ui::UIInterfaceOrientation orientation = interfaceOrientation();
  if (orientation == ui::UIInterfaceOrientationLandscapeLeft ||
      orientation == ui::UIInterfaceOrientationLandscapeRight) {
    myViewOnlyItalian->setCenter(view()->center());
    myViewOnlyItalian->setAlpha(1);
  } else if (orientation == ui::UIInterfaceOrientationPortrait ||
             orientation == ui::UIInterfaceOrientationPortraitUpsideDown) {
    myViewOnlyItalian->setAlpha(0);
  }
}

// Places the views by hand from the root view's size. The passes build on each other: later ones
// read frames set by earlier ones, so their order matters. If one required view is missing,
// nothing is moved.
void MessagesViewController::metodoSettaViewLayout() {
  auto root = view();
  auto Q = previewView.lock();
  auto& P = myViewBgPreviewAndLog;
  auto& S = myViewBgSlider;
  auto& A = myButtonAddStickers;
  auto& B = myButtonChangeCamera;
  if (!P || !Q || !S || !A || !B || !myTableView || !myButtonScatta || !myViewLoghetto || !myLabelTouchToShoot) {
    foundation::Log::diagnostic("Velora-Camera-Message: the interface definition lacks views of the layout");
    return;
  }
  // A view of 390 by 844 counts as big, one of 390 by 300 does not, and neither does a square. The
  // tray's row heights and its closing after a choice depend on isBIG too.
  const double W = root->frame().width, H = root->frame().height;

  // Pass 1: the shape of the view decides the presentation's sizes.
  isBIG = H > W;
  NSLog("ALTEZZA VIEW MESSAGE %f", {H});
  NSLog("ALTEZZA preview in  MESSAGE %f", {Q->frame().height});

  // Pass 2: picture and slider background.
  if (isBIG) {
    if (ui::UIDevice::currentDevice().model().find("Pad") != std::string::npos) {
      NSLog("\u00C8 un iPAD");
      // On an iPad the width comes from the height: 1280 high gives 800 wide and about 1067 for
      // the picture's height.
      const double w = H / 1.6;
      P->setFrame(ui::CGRect{0, 0, w, w / 0.75});
      Q->setFrame(ui::CGRect{0, 0, w, w / 0.75});
    } else {
      // Keeps the picture at 3 to 4 across the full width: 375 wide gives 500 high.
      P->setFrame(ui::CGRect{0, 0, W, W / 0.75});
      Q->setFrame(ui::CGRect{0, 0, W, W / 0.75});
    }
    S->setFrame(ui::CGRect{0, 0, S->frame().width, H * 0.5});
  } else {
    // In the compact view the height is the limit: 300 high gives a picture 225 wide.
    P->setFrame(ui::CGRect{0, 0, H * 0.75, H});
    Q->setFrame(ui::CGRect{0, 0, H * 0.75, H});
    S->setFrame(ui::CGRect{0, 0, S->frame().width, H / 1.4});
  }
  // The layer does not follow its view by itself, so it takes the preview's new bounds here.
  if (previewLayer) previewLayer->setFrame(ui::CGRect{0, 0, Q->bounds().width, Q->bounds().height});
  // Leaves 10 points free at the right edge: with W 375 and a slider background 40 wide, the
  // centre is at 345 and the edge at 365.
  S->setCenter(ui::CGPoint{W - (S->frame().width * 0.5 + 10), root->center().y - 10});
  NSLog("largezza preview in  MESSAGE %f", {Q->frame().width});

  // Pass 3: everything placed around the picture.
  P->setCenter(ui::CGPoint{W * 0.5, H * 0.5});
  // The shutter button takes the preview's frame, so its touch area is as large as the picture.
  myButtonScatta->setFrame(Q->frame());
  // Starts at the picture's middle, so the picture must be centred first. A picture 500 high
  // centred in 667 gives y 333.5 and a height of about 217.
  myViewLoghetto->setFrame(ui::CGRect{0, P->center().y, P->frame().width, P->frame().height / 2.3});
  myLabelTouchToShoot->setCenter(root->center());
  // Measured from the picture's top left corner: a 40 by 40 button has its centre 27 to the right
  // and 28 down.
  B->setCenter(ui::CGPoint{B->frame().width - 13 + P->frame().x, B->frame().height - 12 + P->frame().y});

  // Pass 4: the tray, closed behind its button when expanded, a strip beside the picture
  // when compact.
  if (isBIG) {
    // Alpha 0 is also how myButtonAddStickerACTION knows that the tray is closed.
    myTableView->setAlpha(0);
    A->setAlpha(1);
    myTableView->setFrame(ui::CGRect{0, 0, W, P->frame().height});
    // The centre replaces the origin set just above: the tray sits on the picture, moved down by
    // the button's height.
    myTableView->setCenter(ui::CGPoint{P->center().x, P->center().y + A->frame().height});
    A->setCenter(ui::CGPoint{root->center().x, P->frame().y + A->frame().height * 0.5});
    NSLog("larghezza table :%f", {myTableView->frame().width});
    NSLog("Centro x button sticke %f", {A->center().x});
    NSLog("Centro y button sticke %f", {A->center().y});
  } else {
    myTableView->setAlpha(1);
    A->setAlpha(0);
    // Fills the space left of the picture: in a view 375 by 300 the picture starts at x 75, so the
    // strip is 75 wide.
    myTableView->setFrame(ui::CGRect{0, 0, P->frame().x, H});
  }
  myTableView->layoutSubviews();

  // Pass 5: show the hint, then fade it.
  myLabelTouchToShoot->setAlpha(1);
  // The copy keeps the label alive for the delayed fade; it cannot be null here, as the check at
  // the top has passed.
  auto label = myLabelTouchToShoot;
  ui::UIView::animateWithDuration(
      0.3, 2.0, ui::UIViewAnimationOptionCurveEaseOut, [label] { label->setAlpha(0); }, nullptr);
}

// Ties the names used in the interface definition to the members. The strings must match that
// definition exactly; an unlisted name returns false.
bool MessagesViewController::connectOutlet(const std::string& name, const std::shared_ptr<ui::UIView>& v) {
  if (name == "previewView") return ui::bindOutlet(previewView, v);
  if (name == "myButtonScatta") return ui::bindOutlet(myButtonScatta, v);
  if (name == "mySliderExposure") return ui::bindOutlet(mySliderExposure, v);
  if (name == "myButtonChangeCamera") return ui::bindOutlet(myButtonChangeCamera, v);
  if (name == "myLabelTouchToShoot") return ui::bindOutlet(myLabelTouchToShoot, v);
  if (name == "myTableView") return ui::bindOutlet(myTableView, v);
  if (name == "myButtonAddStickers") return ui::bindOutlet(myButtonAddStickers, v);
  if (name == "myImageViewLoghetto") return ui::bindOutlet(myImageViewLoghetto, v);
  if (name == "myViewBgImageConLogoDaSalvare") return ui::bindOutlet(myViewBgImageConLogoDaSalvare, v);
  if (name == "myImageViewBigFotoDaSalvare") return ui::bindOutlet(myImageViewBigFotoDaSalvare, v);
  if (name == "myImageViewLoghettoDaSalvare") return ui::bindOutlet(myImageViewLoghettoDaSalvare, v);
  if (name == "myActivi") return ui::bindOutlet(myActivi, v);
  if (name == "myViewBgPreviewAndLog") return ui::bindOutlet(myViewBgPreviewAndLog, v);
  if (name == "myViewBgSlider") return ui::bindOutlet(myViewBgSlider, v);
  if (name == "myViewLoghetto") return ui::bindOutlet(myViewLoghetto, v);
  if (name == "myViewOnlyItalian") return ui::bindOutlet(myViewOnlyItalian, v);
  if (name == "myLabelOnlyItalian") return ui::bindOutlet(myLabelOnlyItalian, v);
  return false;
}

// Turns a selector from the interface definition, colon included, into a call of a member
// function. A new action needs its own row here, or it gets nullptr.
ui::UIControl::Action MessagesViewController::actionForSelector(const std::string& selector) {
  using Member = void (MessagesViewController::*)(const std::shared_ptr<ui::UIView>&);
  Member member = selector == "myButtonScattaACTION:"         ? &MessagesViewController::myButtonScattaACTION
                  : selector == "myButtonChangeCameraACTION:" ? &MessagesViewController::myButtonChangeCameraACTION
                  : selector == "mySliderExposureACTION:"     ? &MessagesViewController::mySliderExposureACTION
                  : selector == "myButtonAddStickerACTION:"   ? &MessagesViewController::myButtonAddStickerACTION
                                                              : nullptr;
  if (!member) return nullptr;
  auto self = weakSelf();
  // The action holds the controller weakly and does nothing once it is gone.
  return [self, member](const std::shared_ptr<ui::UIView>& sender) {
    if (auto strong = self.lock()) ((*strong).*member)(sender);
  };
}
