#pragma once
// MessagesViewController: the message extension's one controller. It shows the live camera
// with an exposure slider and a camera switch, a tray of stickers to lay over the picture,
// and on a tap composes shot and sticker into a 3:4 JPEG that it inserts into the
// conversation. Its views come from the interface definition (MainInterface.json).
//
// Threads: everything runs on the main thread except the capture session's work, which runs
// on the serial "session queue", and the framework's callbacks (permission answer, capture
// handler, insertion handler), which hop back to the main queue for view work.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AAPLPreviewViewMessage.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureInput.h"
#include "capture/CaptureOutput.h"
#include "capture/CaptureSession.h"
#include "capture/VideoPreviewLayer.h"
#include "dispatch/Queue.h"
#include "messages/MessagesAppViewController.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TableView.h"

class MessagesViewController : public messages::MSMessagesAppViewController,
                               public ui::UITableViewDataSource,
                               public ui::UITableViewDelegate {
 public:
  MessagesViewController();

  // ---- Capture (MessagesViewControllerCapture.cpp) ----
  std::shared_ptr<capture::AVCaptureSession> session;
  std::shared_ptr<dispatch::Queue> sessionQueue;
  // Written on the session queue, read by the slider on the main thread.
  std::atomic<std::shared_ptr<capture::AVCaptureDevice>> videoDevice;
  std::shared_ptr<capture::AVCaptureDeviceInput> videoDeviceInput;  // session queue only
  std::shared_ptr<capture::AVCaptureStillImageOutput> stillImageOutput;
  std::shared_ptr<capture::AVCaptureMovieFileOutput> movieFileOutput;
  std::shared_ptr<capture::AVCaptureConnection> connection;
  std::shared_ptr<capture::AVCaptureVideoPreviewLayer> previewLayer;
  std::weak_ptr<AAPLPreviewViewMessage> previewView;
  std::shared_ptr<ui::UIButton> myButtonScatta;
  std::shared_ptr<ui::UISlider> mySliderExposure;
  std::shared_ptr<ui::UIButton> myButtonChangeCamera;
  std::shared_ptr<ui::UILabel> myLabelTouchToShoot;

  // Builds a new session on a new "session queue", adds a new preview layer and starts the
  // session; returns once it runs.
  void AvviaCamera();
  // The first device of `mediaType` at `position`, else the first device listed, else none.
  static std::shared_ptr<capture::AVCaptureDevice> deviceWithMediaType(const std::string& mediaType,
                                                                       capture::AVCaptureDevicePosition position);
  void checkDeviceAuthorizationStatus();
  void myButtonScattaACTION(const std::shared_ptr<ui::UIView>& sender);
  void myButtonChangeCameraACTION(const std::shared_ptr<ui::UIView>& sender);
  void mySliderExposureACTION(const std::shared_ptr<ui::UIView>& sender);

  // ---- Sticker tray and composition (MessagesViewControllerStickers.cpp) ----
  std::vector<std::string> myArrStickers;
  std::shared_ptr<ui::UITableView> myTableView;
  std::shared_ptr<ui::UIButton> myButtonAddStickers;
  std::shared_ptr<ui::UIImageView> myImageViewLoghetto;
  std::shared_ptr<ui::UIView> myViewBgImageConLogoDaSalvare;
  std::shared_ptr<ui::UIImageView> myImageViewBigFotoDaSalvare;
  std::shared_ptr<ui::UIImageView> myImageViewLoghettoDaSalvare;
  std::shared_ptr<messages::MSConversation> savedConversation;

  long numberOfSectionsInTableView(ui::UITableView& tableView) override;
  long tableViewNumberOfRowsInSection(ui::UITableView& tableView, long section) override;
  std::shared_ptr<ui::UITableViewCell> tableViewCellForRowAtIndexPath(ui::UITableView& tableView,
                                                                      ui::NSIndexPath indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::UITableView& tableView, ui::NSIndexPath indexPath) override;
  double tableViewHeightForHeaderInSection(ui::UITableView& tableView, long section) override;
  double tableViewHeightForFooterInSection(ui::UITableView& tableView, long section) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(ui::UITableView& tableView, long section) override;
  void tableViewDidSelectRowAtIndexPath(ui::UITableView& tableView, ui::NSIndexPath indexPath) override;
  void myButtonAddStickerACTION(const std::shared_ptr<ui::UIView>& sender);
  // Composes `shot` with the chosen sticker, writes "temp.jpg" and inserts it.
  void metodoImpostaViewDaSalavre(const imaging::Image& shot);
  // The view's current content at the screen's scale.
  imaging::Image imageWithView(const std::shared_ptr<ui::UIView>& view);

  // ---- Layout and life cycle (MessagesViewControllerLayout.cpp) ----
  bool isBIG = false;
  std::shared_ptr<ui::UIActivityIndicatorView> myActivi;
  std::shared_ptr<ui::UIView> myViewBgPreviewAndLog;
  std::shared_ptr<ui::UIView> myViewBgSlider;
  std::shared_ptr<ui::UIView> myViewLoghetto;
  std::shared_ptr<ui::UIView> myViewOnlyItalian;
  std::shared_ptr<ui::UILabel> myLabelOnlyItalian;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void didReceiveMemoryWarning() override;
  void didTransitionToPresentationStyle(messages::MSMessagesAppPresentationStyle presentationStyle) override;
  void didBecomeActiveWithConversation(const std::shared_ptr<messages::MSConversation>& conversation) override;
  void willResignActiveWithConversation(const std::shared_ptr<messages::MSConversation>& conversation) override;
  void didReceiveMessage(const std::shared_ptr<messages::MSMessage>& message,
                         const std::shared_ptr<messages::MSConversation>& conversation) override;
  void didStartSendingMessage(const std::shared_ptr<messages::MSMessage>& message,
                              const std::shared_ptr<messages::MSConversation>& conversation) override;
  void didCancelSendingMessage(const std::shared_ptr<messages::MSMessage>& message,
                               const std::shared_ptr<messages::MSConversation>& conversation) override;
  void willTransitionToPresentationStyle(messages::MSMessagesAppPresentationStyle presentationStyle) override;
  void metodoSettaViewLayout();

  // ---- Interface definition ----
  bool connectOutlet(const std::string& name, const std::shared_ptr<ui::UIView>& view) override;
  ui::UIControl::Action actionForSelector(const std::string& selector) override;
  std::string className() const override { return "MessagesViewController"; }

 private:
  // The session configuration that AvviaCamera submits to the session queue.
  void configureSession(const std::shared_ptr<capture::AVCaptureSession>& newSession);
  std::weak_ptr<MessagesViewController> weakSelf();
};

// Registers the classes the interface definition names and the principal class.
void registerMessageExtensionClasses();
