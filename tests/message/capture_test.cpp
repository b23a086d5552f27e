// The capture side of the message extension: camera choice, switching, permission, failed
// shots, exposure and repeated appearances.
#include <chrono>
#include <thread>

#include "MessageFixture.h"
#include "ui/TouchTracker.h"

namespace messagetest {
namespace {

using capture::AVCaptureDevicePositionBack;
using capture::AVCaptureDevicePositionFront;
using capture::AVCaptureDevicePositionUnspecified;
using foundation::LogCapture;
using foundation::LogChannel;

// Returns -1 when the session has no video device, so a comparison with an expected camera
// position fails instead of dereferencing null.
long positionInUse(MessagesViewController& vc) {
  auto device = vc.session->videoDevice();
  return device ? device->position() : -1;
}

TEST_F(MessageTest, SessionStartsOnTheBackCameraWhereverItIsListed) {
  // The front camera is listed first, so code that simply took the first device would fail here.
  setCameras({camera(AVCaptureDevicePositionFront), back()});
  auto& vc = showExpanded(375, 600);
  ASSERT_TRUE(vc.session);
  EXPECT_TRUE(vc.session->isRunning());
  EXPECT_EQ(vc.session->sessionPreset(), capture::AVCaptureSessionPresetPhoto);
  EXPECT_EQ(positionInUse(vc), AVCaptureDevicePositionBack);
  // The controller keeps the device separately from the input that wraps it; both must name the
  // same camera after start-up, since the switch and the exposure slider work on `videoDevice`.
  EXPECT_EQ(vc.videoDevice.load(), vc.videoDeviceInput->device());
  ASSERT_TRUE(vc.stillImageOutput);
  EXPECT_EQ(vc.stillImageOutput->outputSettings().at(capture::AVVideoCodecKey), capture::AVVideoCodecJPEG);
  ASSERT_TRUE(vc.movieFileOutput);
  ASSERT_TRUE(vc.connection);
  EXPECT_EQ(vc.connection->preferredVideoStabilizationMode(), capture::AVCaptureVideoStabilizationModeAuto);
  EXPECT_EQ(vc.previewLayer->session(), vc.session);
  EXPECT_EQ(vc.previewLayer->videoGravity(), capture::AVLayerVideoGravityResize);
  EXPECT_EQ(vc.previewView.lock()->session(), vc.session);
}

TEST_F(MessageTest, DeviceChoiceFallsBackToTheFirstListed) {
  struct Case {
    std::vector<long> listed;
    long wanted;
    int expectedIndex;  // -1: none
  };
  // `expectedIndex` refers to the listed order. In the third row two front cameras are present and
  // the earlier one, index 1, is taken. A position that is not listed gives index 0, and an empty
  // list gives no device.
  const Case cases[] = {
      {{AVCaptureDevicePositionFront, AVCaptureDevicePositionBack}, AVCaptureDevicePositionBack, 1},
      {{AVCaptureDevicePositionFront}, AVCaptureDevicePositionBack, 0},
      {{AVCaptureDevicePositionBack, AVCaptureDevicePositionFront, AVCaptureDevicePositionFront},
       AVCaptureDevicePositionFront,
       1},
      {{AVCaptureDevicePositionBack}, AVCaptureDevicePositionUnspecified, 0},
      {{}, AVCaptureDevicePositionBack, -1},
  };
  for (const auto& c : cases) {
    std::vector<capture::VirtualCameraSpec> specs;
    for (long p : c.listed) specs.push_back(camera(p));
    setCameras(specs);
    // The list is read after setCameras() so that `chosen` can be compared with the devices of
    // this row, not those of the row before.
    auto devices = capture::AVCaptureDevice::devicesWithMediaType(capture::AVMediaTypeVideo);
    auto chosen = MessagesViewController::deviceWithMediaType(capture::AVMediaTypeVideo, c.wanted);
    if (c.expectedIndex < 0)
      EXPECT_FALSE(chosen);
    else
      EXPECT_EQ(chosen, devices.at(c.expectedIndex));
  }
  EXPECT_FALSE(MessagesViewController::deviceWithMediaType(capture::AVMediaTypeAudio, AVCaptureDevicePositionBack));
}

TEST_F(MessageTest, CameraSwitchAlternatesAndLogsBackWhenGoingBack) {
  setCameras({back(), camera(AVCaptureDevicePositionFront), camera(AVCaptureDevicePositionUnspecified)});
  auto& vc = showExpanded(375, 600);
  // The capture begins after the extension is shown, so the "Back" counts come from the taps
  // alone.
  LogCapture log;
  // The switch finishes on the session queue, so the tap must be followed by settle(); a position
  // read at once could still be the old camera's.
  auto tapSwitch = [&] {
    vc.myButtonChangeCamera->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
    settle();
  };
  tapSwitch();
  EXPECT_EQ(positionInUse(vc), AVCaptureDevicePositionFront);
  EXPECT_EQ(log.count(LogChannel::system, "Back"), 0u);
  tapSwitch();
  EXPECT_EQ(positionInUse(vc), AVCaptureDevicePositionBack);
  EXPECT_EQ(log.count(LogChannel::system, "Back"), 1u);
  // Unspecified counts as front: the switch goes back.
  auto unspecified = capture::AVCaptureDevice::devicesWithMediaType(capture::AVMediaTypeVideo).at(2);
  // Only the controller's field changes here; the session still uses the back camera. The tap must
  // end on the back camera and log "Back" again, which shows that the direction is decided from
  // `videoDevice` and not from the session's input.
  vc.videoDevice.store(unspecified);
  tapSwitch();
  EXPECT_EQ(positionInUse(vc), AVCaptureDevicePositionBack);
  EXPECT_EQ(log.count(LogChannel::system, "Back"), 2u);
  // After three switches a single input remains, so the old input is removed when the new one is
  // added.
  EXPECT_EQ(vc.session->inputs().size(), 1u);
  // The still output follows the new camera.
  EXPECT_EQ(vc.stillImageOutput->connectionWithMediaType(capture::AVMediaTypeVideo)->input(), vc.videoDeviceInput);
}

TEST_F(MessageTest, SwitchWithOneCameraOrABrokenOneKeepsTheOldInput) {
  auto broken = camera(AVCaptureDevicePositionFront);
  // The camera stays in the list but cannot be opened, so the switch finds a target and fails when
  // it makes the input.
  broken.canOpen = false;
  setCameras({back(), broken});
  auto& vc = showExpanded(375, 600);
  auto before = vc.videoDeviceInput;
  vc.myButtonChangeCamera->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  settle();
  // The same input object must remain, not merely another input for the back camera.
  EXPECT_EQ(vc.videoDeviceInput, before);
  EXPECT_EQ(positionInUse(vc), AVCaptureDevicePositionBack);

  // The camera list changes under a running controller, which keeps its session. With one camera
  // listed, a tap leaves the back camera in use.
  setCameras({back()});
  auto& other = *controller_;
  other.myButtonChangeCamera->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  settle();
  EXPECT_EQ(positionInUse(other), AVCaptureDevicePositionBack);
}

TEST_F(MessageTest, ACameraThatCannotOpenLeavesTheSessionWithoutInput) {
  auto broken = back();
  broken.canOpen = false;
  setCameras({broken});
  // The capture must exist before the extension is shown, because the input error is logged during
  // that first appearance.
  LogCapture log;
  auto& vc = showExpanded(375, 600);
  EXPECT_TRUE(vc.session->isRunning());
  EXPECT_TRUE(vc.session->inputs().empty());
  EXPECT_FALSE(vc.videoDevice.load());
  EXPECT_FALSE(vc.connection);
  std::vector<std::string> errors;
  for (const auto& line : log.systemLines())
    if (line.find("Cannot use Back Camera") != std::string::npos) errors.push_back(line);
  ASSERT_EQ(errors.size(), 2u);  // the input error, logged twice
  EXPECT_EQ(errors[0], errors[1]);
  // The shutter then has nothing to shoot with; nothing reaches the conversation.
  shoot();
  EXPECT_TRUE(conversation_->attachments().empty());
}

TEST_F(MessageTest, ACaptureErrorComposesAndLogsNothing) {
  auto failing = back();
  // The camera opens normally and fails when a picture is taken, so the session starts with an
  // input, unlike the camera that cannot open.
  failing.failsCapture = true;
  setCameras({failing});
  auto& vc = showExpanded(375, 600);
  LogCapture log;
  // No compact request follows a failed shot, so shoot() runs to its limit of 5 on the clock. An
  // attachment or log line that arrived late within that time would therefore still be seen by the
  // checks below.
  shoot();
  EXPECT_TRUE(conversation_->attachments().empty());
  EXPECT_TRUE(log.systemLines().empty());
  EXPECT_TRUE(vc.requestedPresentationStyles().empty());
  EXPECT_TRUE(vc.myButtonScatta->isEnabled());
}

// A refused camera shows no picture and takes no shot, before and after the extension's own
// request; a granted one shows the camera (blue) and shoots.
TEST_F(MessageTest, ARefusedCameraDeliversNothing) {
  for (bool grant : {false, true}) {
    // SetUp has already granted access, and a stored answer would keep the new prompt from being
    // asked.
    capture::resetPermissionAnswers();
    capture::setPermissionPrompt([grant](const std::string&) { return grant; });
    // show() makes a controller only when there is none, so this reset forces a new one that
    // starts under the new permission.
    controller_.reset();
    showExpanded(375, 600);
    // Opening the camera asked the person; the answer comes on the framework's queue.
    for (int i = 0; i < 200 && capture::AVCaptureDevice::authorizationStatusForMediaType(capture::AVMediaTypeVideo) ==
                                   capture::AVAuthorizationStatusNotDetermined;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The first round runs at once; the second runs after more than three seconds, when the
    // delayed request made at load has also been answered.
    for (double wait : {0.0, 3.1}) {
      dispatch::MainLoop::runFor(wait);
      // The count is taken per round because a granted camera has already added an attachment when
      // the second round starts.
      std::size_t before = conversation_->attachments().size();
      // A point of the picture that no control covers (the layout changes after a shot).
      auto preview = controller_->previewView.lock();
      auto b = preview->bounds();
      // The point lies a quarter across and four fifths down the preview. It is converted to root
      // coordinates because the snapshot covers the whole view, and the snapshot's scale of 1 lets
      // points serve as pixel positions.
      auto p = ui::TouchTracker::convertToRoot(ui::CGPoint{b.width * 0.25, b.height * 0.8}, *preview);
      // near() allows a difference of 24 per channel, so (10, 10, 240) still counts as blue. The
      // comparison with `grant` demands blue when access is given and something else when it is
      // refused.
      EXPECT_EQ(near(at(*presenter_->snapshot(1), int(p.x), int(p.y)), kBlue), grant) << "wait " << wait;
      shoot();
      EXPECT_EQ(conversation_->attachments().size(), before + (grant ? 1 : 0)) << "wait " << wait;
    }
  }
}

TEST_F(MessageTest, PermissionAnswerSetsTheHintThreeSecondsAfterLoad) {
  struct Case {
    bool grant;
    const char* text;
    double alpha;
  };
  // A refusal makes the hint visible with alpha 1, while a grant changes its text but hides it
  // with alpha 0.
  for (const Case& c : {Case{false, "Allow Camera Acces", 1}, Case{true, "Tap to Shoot", 0}}) {
    capture::resetPermissionAnswers();
    int prompts = 0;
    capture::setPermissionPrompt([&](const std::string&) {
      ++prompts;
      return c.grant;
    });
    auto& vc = make();
    // Asking for the view loads it, which starts the three-second delay without presenting the
    // extension.
    vc.view();
    // A marker text reveals a hint that is written too early.
    vc.myLabelTouchToShoot->setText("before");
    dispatch::MainLoop::runFor(2.9);
    EXPECT_EQ(vc.myLabelTouchToShoot->text(), "before");
    // 2.9 + 0.2 = 3.1, so the two checks lie on either side of the three-second mark.
    dispatch::MainLoop::runFor(0.2);
    EXPECT_EQ(vc.myLabelTouchToShoot->text(), c.text);
    EXPECT_EQ(vc.myLabelTouchToShoot->alpha(), c.alpha);
    EXPECT_EQ(prompts, 1);
    // A second request gets the stored answer without a prompt.
    vc.checkDeviceAuthorizationStatus();
    settle();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(vc.myLabelTouchToShoot->text(), c.text);
  }
}

TEST_F(MessageTest, ExposureSliderPassesItsValueOnUnchanged) {
  auto locked = back();
  // This copy is not put in the camera list; it is used further down to build a device that
  // refuses its configuration lock.
  locked.canConfigure = false;
  setCameras({back()});
  auto& vc = showExpanded(375, 600);
  LogCapture log;
  vc.mySliderExposure->setValue(1.5f);
  vc.mySliderExposure->sendActionsForControlEvents(ui::UIControlEventValueChanged);
  // Exact float comparison works because 1.5 has an exact binary form. The log shows the same
  // value with six decimals.
  EXPECT_EQ(vc.videoDevice.load()->exposureTargetBias(), 1.5f);
  EXPECT_TRUE(log.contains(LogChannel::system, "Bias vsl 1.500000"));
  EXPECT_TRUE(vc.videoDevice.load()->isLockedForConfiguration());  // never unlocked

  // A device that refuses the lock: the error is logged and the bias stays.
  auto device = std::make_shared<capture::AVCaptureDevice>(locked);
  // The device is placed straight into the controller's field without touching the session, since
  // the slider acts on that field.
  vc.videoDevice.store(device);
  // Clearing the log lets the check below require exactly one line, the lock error.
  log.clear();
  vc.mySliderExposure->setValue(-1);
  vc.mySliderExposure->sendActionsForControlEvents(ui::UIControlEventValueChanged);
  EXPECT_EQ(device->exposureTargetBias(), 0);
  ASSERT_EQ(log.systemLines().size(), 1u);
  EXPECT_NE(log.systemLines()[0].find("Cannot lock"), std::string::npos);
}

TEST_F(MessageTest, EachAppearanceAddsASessionAndAPreviewLayer) {
  auto& vc = showExpanded(375, 600);
  // Holding these pointers keeps the first session and layer alive for comparison after the
  // controller has replaced its own.
  auto firstSession = vc.session;
  auto firstLayer = vc.previewLayer;
  presenter_->dismiss();
  presenter_->present(messages::MSMessagesAppPresentationStyleExpanded);
  settle();
  EXPECT_NE(vc.session, firstSession);
  EXPECT_TRUE(firstSession->isRunning());  // never stopped
  auto q = vc.previewView.lock();
  int previewLayers = 0;
  // The preview's layer may have sublayers of other kinds, so the cast counts just the preview
  // layers. Front and back are then checked because a new layer is appended after the old one.
  for (const auto& layer : q->layer()->sublayers())
    if (std::dynamic_pointer_cast<capture::AVCaptureVideoPreviewLayer>(layer)) ++previewLayers;
  EXPECT_EQ(previewLayers, 2);
  EXPECT_EQ(q->layer()->sublayers().front(), firstLayer);
  EXPECT_EQ(q->layer()->sublayers().back(), vc.previewLayer);
  EXPECT_EQ(vc.savedConversation, conversation_);
  EXPECT_FALSE(vc.myActivi->isAnimating());
}

TEST_F(MessageTest, ANewPreviewLayerIsFourThirdsOfThePreviewWidthTall) {
  auto& vc = make();
  vc.view();
  // The camera is started directly and the presenter never sets a size, so the width of 375 is the
  // one the view has after loading.
  vc.AvviaCamera();
  ASSERT_TRUE(vc.previewLayer);
  // The factor is 4/3 rounded to single precision and widened to double, giving a height of about
  // 500.000015. Writing 4.0 / 3 here would give 500, a slightly different expected value.
  EXPECT_EQ(vc.previewLayer->frame(), (ui::CGRect{0, 0, 375, 375 * 1.3333333730697632}));
}

}  // namespace
}  // namespace messagetest
