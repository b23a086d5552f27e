/*
 * Carries out script steps against one extension, its presenter and process-wide settings such as
 * device, language and cameras. run picks the branch for the verb; a step leaves its result in
 * last_, and run appends it to steps_ if the step succeeded, which is what report later prints.
 * The controller and presenter are made together by the first present step, so steps that need
 * views return an Error before it. Steps that set work going call settle, which runs the main loop
 * so that the state read afterwards includes their effect.
 */
#include "Driver.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

#include "capture/CameraPermission.h"
#include "capture/VideoPreviewLayer.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/Clock.h"
#include "foundation/Locale.h"
#include "messages/Extension.h"
#include "ui/Device.h"
#include "ui/Slider.h"
#include "ui/TableView.h"
#include "ui/ViewSearch.h"

namespace messageshost {
namespace {
using foundation::Error;
using foundation::Status;

// What a finger can reach: the view and every superview shown and not transparent.
bool isTappable(std::shared_ptr<ui::UIView> view) {
  // A null view falls straight through to true, so callers must test for null first, as select and
  // tap do.
  for (; view; view = view->superview())
    if (view->isHidden() || view->alpha() < 0.01 || !view->isUserInteractionEnabled()) return false;
  return true;
}

// Rows a tray could hold; the tray itself says how many it has.
constexpr long kLargestRow = 1'000'000;

// The devices a script can choose; the first one is what the host is until a device step.
struct Device {
  const char* name;
  const char* model;
  double screenScale;
};
// The name is the word a device step takes; the model and scale are what the extension gets to see
// through UIDevice and UIScreen.
constexpr Device kDevices[] = {{"phone", "iPhone", 3}, {"tablet", "iPad", 2}};

void useDevice(const Device& device) {
  ui::UIDevice::currentDevice().setModel(device.model);
  ui::UIScreen::mainScreen().setScale(device.screenScale);
}

// Maps the words of a tap step to the action names by which the controls are found in the view
// tree. The "shutter" entry must stay: shutter() and tap() both depend on that word, and at()
// throws for a missing key.
const std::map<std::string, std::string> kTapTargets = {
    {"add-stickers", "myButtonAddStickerACTION:"},
    {"switch", "myButtonChangeCameraACTION:"},
    {"shutter", "myButtonScattaACTION:"},
};
}  // namespace

Driver::Driver(std::filesystem::path conversationFolder)
    : conversation_(std::make_shared<messages::MSConversation>(std::move(conversationFolder))) {
  // Set here so that a script without a device step still starts from a known model and scale.
  useDevice(kDevices[0]);
}

namespace {
// Live cameras shown by `layer` and its sublayers.
void liveCameras(const ui::CALayer& layer, std::vector<std::shared_ptr<capture::AVCaptureDevice>>& out) {
  // A preview layer counts only while its session runs and has a video device; waiting on a
  // stopped camera would gain nothing. The search goes on into the sublayers either way.
  if (auto* preview = dynamic_cast<const capture::AVCaptureVideoPreviewLayer*>(&layer))
    if (preview->session() && preview->session()->isRunning())
      if (auto device = preview->session()->videoDevice()) out.push_back(device);
  for (const auto& sub : layer.sublayers()) liveCameras(*sub, out);
}
}  // namespace

void Driver::settle() {
  // What the step set going (session queue, framework queues, the main queue) runs now; the
  // clock moves on by a millisecond for it.
  dispatch::MainLoop::runFor(0.001);
  dispatch::MainLoop::runUntilIdle();
  // A camera streams in real time whatever the host's clock says: a shown camera's first
  // picture is waited for (the moment access is granted it starts).
  if (!controller_ || !controller_->isViewLoaded()) return;
  std::vector<std::shared_ptr<capture::AVCaptureDevice>> cameras;
  liveCameras(*controller_->view()->layer(), cameras);
  // The outcome of the wait is not looked at, so a camera that gives no picture in that time
  // delays the step but does not fail it.
  for (const auto& camera : cameras) camera->waitForPicture(capture::AVCaptureSession::kFirstPictureSeconds);
}

// Uses controller_ without a test: run calls it only once presenter_ exists, and ensureController
// makes that after the controller.
double Driver::finishWhatIsDue() {
  // Queued work may start animations, so it runs before the layers are searched.
  dispatch::MainLoop::runUntilIdle();
  const double now = foundation::Clock::now().secondsSince1970;
  // Starting from now means that animations already over add nothing. With now at 100 and
  // animations ending at 99, 100.2 and 100.5, the wait is 0.5 seconds.
  double end = now;
  // Walks the whole layer tree with a stack of its own instead of recursion. The visiting order
  // does not matter, since only the latest end is wanted, and only opacity animations are looked
  // at.
  std::vector<std::shared_ptr<ui::CALayer>> pending{controller_->view()->layer()};
  while (!pending.empty()) {
    auto layer = std::move(pending.back());
    pending.pop_back();
    if (const auto& animation = layer->opacityAnimation())
      end = std::max(end, animation->beginSeconds + animation->duration);
    pending.insert(pending.end(), layer->sublayers().begin(), layer->sublayers().end());
  }
  if (end <= now) return 0;
  dispatch::MainLoop::runFor(end - now);
  // Work that became due when the animations ended, such as completions, must run before the
  // picture is taken.
  dispatch::MainLoop::runUntilIdle();
  return end - now;
}

// Does nothing once a controller exists, so later present steps reuse the same extension instance.
// If making it fails, controller_ stays null and no presenter is made.
Status Driver::ensureController() {
  if (controller_) return foundation::okStatus();
  auto made = messages::makePrincipalViewController();
  if (!made) return made.error();
  controller_ = *made;
  presenter_ = std::make_unique<messages::MessagesPresenter>(controller_, conversation_);
  return foundation::okStatus();
}

Status Driver::present(const Step& step) {
  if (step.args.empty() || (step.args[0] != "compact" && step.args[0] != "expanded"))
    return Error{"present: compact or expanded expected"};
  auto style = step.args[0] == "compact" ? messages::MSMessagesAppPresentationStyleCompact
                                         : messages::MSMessagesAppPresentationStyleExpanded;
  // Comes after the style check, so a misspelt style makes no controller, and before the size,
  // which is stored in the presenter.
  if (auto made = ensureController(); !made) return made;
  if (step.args.size() > 1) {
    auto size = readSize(step.args[1]);
    if (!size)
      return Error{"present: a size WxH expected (each side above 0 and at most " +
                   std::to_string(static_cast<int>(kLargestSide)) + " points), not \"" + step.args[1] + "\""};
    // Set before present, so the extension is shown at this size from the start. The size belongs
    // to the style named in the step.
    presenter_->setSize(style, ui::CGSize{size->width, size->height});
  }
  presenter_->present(style);
  settle();
  // Read back from the presenter, so the report has a size even when the step gave none.
  auto size = presenter_->size(style);
  last_ = {{"style", step.args[0]}, {"width", size.width}, {"height", size.height}};
  return foundation::okStatus();
}

Status Driver::select(const Step& step) {
  if (!presenter_ || !presenter_->isPresented()) return Error{"select: present the extension first"};
  // kLargestRow only bounds the reading of the number; the tray's own row count is tested further
  // down. A missing or extra argument gives no row and the same error.
  auto row = step.args.size() == 1 ? readWholeNumber(step.args[0], 0, kLargestRow) : std::nullopt;
  if (!row) return Error{"select: a row number expected"};
  // The tray is found by its type, as a UITableView, and not by a name or an action.
  auto tray = std::dynamic_pointer_cast<ui::UITableView>(ui::findView(
      controller_->view(), [](const auto& v) { return bool(std::dynamic_pointer_cast<ui::UITableView>(v)); }));
  if (!tray) return Error{"select: the extension shows no tray"};
  // Rows count from zero: a tray of 5 rows takes 0 to 4, and 5 is refused.
  if (*row >= tray->numberOfRowsInSection(0))
    return Error{"select: the tray has rows 0 to " + std::to_string(tray->numberOfRowsInSection(0) - 1)};
  if (!isTappable(tray)) return Error{"select: the tray is closed (tap add-stickers to open it)"};
  tray->tapRowAtIndexPath(ui::NSIndexPath::indexPathForRow(*row, 0));
  settle();
  last_ = {{"row", *row}};
  return foundation::okStatus();
}

// Reached only through tap, which has already found the button and checked that it can be tapped;
// hence no null test here.
Status Driver::shutter() {
  // Lets earlier work finish before the counts are taken, so that its pictures and failures are
  // not credited to this shot.
  settle();
  std::size_t before = conversation_->attachments().size();
  std::size_t failedBefore = conversation_->failedInsertions().size();
  std::size_t requests = controller_->requestedPresentationStyles().size();
  auto shutterButton = ui::findControlWithAction(controller_->view(), kTapTargets.at("shutter"));
  shutterButton->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  // The shot travels session queue -> capture framework -> main (composition) -> messaging
  // framework -> main (the compact request). Ten seconds of clock time at most.
  bool arrived =
      dispatch::MainLoop::runUntil([&] { return controller_->requestedPresentationStyles().size() > requests; }, 10);
  // The compact request ends the wait above; what it set going still has to run before the
  // conversation is read.
  settle();
  auto after = conversation_->attachments();
  auto failed = conversation_->failedInsertions();
  // Success is judged by growth: 2 attachments before and 3 after means inserted, and the last one
  // is taken as this shot's.
  last_ = {{"inserted", after.size() > before}};
  if (after.size() > before) last_["attachment"] = after.back().string();
  if (failed.size() > failedBefore) last_["error"] = failed.back();
  // A shot that never arrives is a note in the result and not an Error, so the script continues.
  if (!arrived) last_["note"] = "no picture reached the conversation";
  return foundation::okStatus();
}

Status Driver::tap(const Step& step) {
  if (!presenter_ || !presenter_->isPresented()) return Error{"tap: present the extension first"};
  if (step.args.empty() || !kTapTargets.count(step.args[0]))
    return Error{"tap: add-stickers, switch or shutter expected"};
  auto control = ui::findControlWithAction(controller_->view(), kTapTargets.at(step.args[0]));
  if (!control) return Error{"tap: the extension has no control for " + step.args[0]};
  if (!isTappable(control)) {
    // A control that exists but cannot be reached is a valid outcome to report, so the step
    // succeeds with tapped false. A control that is absent is an Error.
    last_ = {{"tapped", false}, {"note", step.args[0] + " is not visible"}};
    return foundation::okStatus();
  }
  // The shutter's result comes only after several queues have run, so it has a longer wait of its
  // own.
  if (step.args[0] == "shutter") return shutter();
  control->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  settle();
  last_ = {{"tapped", true}};
  return foundation::okStatus();
}

// An Error returned from a branch skips the recording at the end, so a failed step does not appear
// in the report.
Status Driver::run(const Step& step) {
  // Cleared so that a step without a result of its own does not repeat the previous step's.
  last_ = nlohmann::json::object();
  Status status = foundation::okStatus();
  const auto& a = step.args;
  if (step.verb == "device") {
    const Device* chosen = nullptr;
    // The argument count is tested inside the loop: with none or several, nothing is chosen and
    // the error below follows.
    for (const Device& device : kDevices)
      if (a.size() == 1 && a[0] == device.name) chosen = &device;
    if (!chosen) return Error{"device: phone or tablet expected"};
    useDevice(*chosen);
  } else if (step.verb == "language") {
    if (a.size() != 1) return Error{"language: one language tag expected"};
    foundation::Locale::setPreferredLanguages({a[0]});
  } else if (step.verb == "orientation") {
    auto n = a.size() == 1
                 ? readWholeNumber(a[0], ui::UIInterfaceOrientationUnknown, ui::UIInterfaceOrientationLandscapeRight)
                 : std::nullopt;
    if (!n) return Error{"orientation: a whole number from 0 to 4 expected"};
    // Before the first present there is no presenter to rotate, so the orientation is set on the
    // application itself.
    if (presenter_)
      presenter_->rotate(*n);
    else
      ui::UIApplication::sharedApplication().setStatusBarOrientation(*n);
    settle();
  } else if (step.verb == "camera-access") {
    if (a.size() != 1 || (a[0] != "grant" && a[0] != "refuse")) return Error{"camera-access: grant or refuse expected"};
    bool grant = a[0] == "grant";
    // The answer is captured by value because the prompt is called after this step has returned.
    capture::setPermissionPrompt([grant](const std::string&) { return grant; });
  } else if (step.verb == "cameras") {
    if (a.empty()) return Error{"cameras: at least one camera (or none) expected"};
    if (auto set = capture::setCameras(a); !set) return Error{"cameras: " + set.error().message};
  } else if (step.verb == "present") {
    status = present(step);
  } else if (step.verb == "dismiss") {
    if (presenter_) presenter_->dismiss();
    settle();
  } else if (step.verb == "select") {
    status = select(step);
  } else if (step.verb == "tap") {
    status = tap(step);
  } else if (step.verb == "slider") {
    if (!presenter_ || !presenter_->isPresented()) return Error{"slider: present the extension first"};
    // The range is that of float, because the value is narrowed to one below and a double outside
    // it could not be converted.
    auto v = a.size() == 1 ? readNumber(a[0], std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max())
                           : std::nullopt;
    if (!v) return Error{"slider: a number expected"};
    auto slider = std::dynamic_pointer_cast<ui::UISlider>(ui::findView(
        controller_->view(), [](const auto& view) { return bool(std::dynamic_pointer_cast<ui::UISlider>(view)); }));
    if (!slider) return Error{"slider: the extension shows no slider"};
    slider->setValue(static_cast<float>(*v));
    // Sends the event a finger would cause, so the extension's handler for a changed value runs.
    slider->sendActionsForControlEvents(ui::UIControlEventValueChanged);
    settle();
    // Reports the value the slider holds now, which need not be the number asked for.
    last_ = {{"value", slider->value()}};
  } else if (step.verb == "wait") {
    auto v = a.size() == 1 ? readNumber(a[0], 0, kLongestWait) : std::nullopt;
    if (!v)
      return Error{"wait: a number of seconds from 0 to " + std::to_string(static_cast<int>(kLongestWait)) +
                   " expected"};
    dispatch::MainLoop::runFor(*v);
    settle();
  } else if (step.verb == "screenshot") {
    if (a.size() != 1) return Error{"screenshot: one file name expected"};
    if (!presenter_) return Error{"screenshot: present the extension first"};
    // Animations finish before the layout pass and the layout pass comes before the drawing, so
    // the file shows the settled state.
    double waited = finishWhatIsDue();
    controller_->runLayoutPass();
    status = presenter_->writeScreenshot(a[0]);
    if (status) last_ = {{"file", a[0]}};
    if (status && waited > 0) last_["animationsWaited"] = waited;
  } else {
    return Error{"unknown step \"" + step.verb + "\" (see --help)"};
  }
  if (!status) return status;
  nlohmann::json entry = {{"step", step.text}};
  // Steps with nothing to tell, such as device or language, are listed without a result.
  if (!last_.empty()) entry["result"] = last_;
  steps_.push_back(entry);
  return foundation::okStatus();
}

nlohmann::json Driver::report() const {
  nlohmann::json attachments = nlohmann::json::array();
  for (const auto& path : conversation_->attachments()) attachments.push_back(path.string());
  return {{"steps", steps_},
          {"conversation", conversation_->folder().string()},
          {"attachments", attachments},
          {"failedInsertions", conversation_->failedInsertions()}};
}

}  // namespace messageshost
