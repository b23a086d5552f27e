// The capture side of MessagesViewController: session, camera choice, permission, shutter,
// camera switch and exposure.
#include <optional>

#include "MessagesViewController.h"
#include "foundation/Log.h"
#include "ui/ImageWithData.h"

using foundation::NSLog;

namespace {
// Single-precision 4/3: the first preview layer's height over its width.
constexpr double kFourThirds = static_cast<double>(4.0f / 3.0f);
}  // namespace

// Starts a fresh session each time it is called. The member and the preview get it at once, its
// inputs and outputs are set up by configureSession on the session queue, and the sync at the end
// makes the caller wait until the session runs.
void MessagesViewController::AvviaCamera() {
  auto newSession = capture::AVCaptureSession::make();
  session = newSession;
  if (auto view = previewView.lock()) view->setSession(newSession);

  sessionQueue = dispatch::Queue::serial("session queue");
  auto self = weakSelf();
  // The block owns the session but holds the controller weakly: if the controller is gone before
  // the block runs, the configuration is skipped.
  sessionQueue->async([self, newSession] {
    if (auto strong = self.lock()) strong->configureSession(newSession);
  });

  newSession->setSessionPreset(capture::AVCaptureSessionPresetPhoto);

  previewLayer = capture::AVCaptureVideoPreviewLayer::layerWithSession(newSession);
  previewLayer->setVideoGravity(capture::AVLayerVideoGravityResize);
  // previewView is a weak reference. Without the view the layer gets width 0 and joins no view;
  // with a width of 375 it starts as 375 by 500, until metodoSettaViewLayout fits it to the
  // preview's bounds.
  auto view = previewView.lock();
  double width = view ? view->bounds().width : 0;
  previewLayer->setFrame(ui::CGRect{0, 0, width, width * kFourThirds});
  if (view) view->layer()->addSublayer(previewLayer);

  // The queue is serial: this returns once the configuration above has run and the session
  // has started.
  sessionQueue->sync([newSession] { newSession->startRunning(); });
}

// Runs on the session queue. Each member is set only after the session has accepted the part, so
// the shutter can take a null stillImageOutput as "not available" and do nothing.
void MessagesViewController::configureSession(const std::shared_ptr<capture::AVCaptureSession>& newSession) {
  auto device = deviceWithMediaType(capture::AVMediaTypeVideo, capture::AVCaptureDevicePositionBack);
  std::optional<foundation::Error> error;
  auto input = capture::AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
  if (error) NSLog("%@", {error->message});

  // Groups the changes up to commitConfiguration, so that the session applies them as one update.
  newSession->beginConfiguration();
  if (newSession->canAddInput(input)) {
    newSession->addInput(input);
    videoDeviceInput = input;
    // Kept through store and load because the exposure slider reads it outside the session queue.
    videoDevice.store(input->device());
  }
  if (error) NSLog("%@", {error->message});

  auto movie = std::make_shared<capture::AVCaptureMovieFileOutput>();
  if (newSession->canAddOutput(movie)) {
    newSession->addOutput(movie);
    // Asked for after addOutput, since the connection comes from joining the session; it may be
    // null, and stabilization is set only where it is supported.
    connection = movie->connectionWithMediaType(capture::AVMediaTypeVideo);
    if (connection && connection->isVideoStabilizationSupported())
      connection->setPreferredVideoStabilizationMode(capture::AVCaptureVideoStabilizationModeAuto);
    movieFileOutput = movie;
  }

  auto still = std::make_shared<capture::AVCaptureStillImageOutput>();
  if (newSession->canAddOutput(still)) {
    // The shutter's handler reads the sample as JPEG data, so the output has to deliver JPEG.
    still->setOutputSettings({{capture::AVVideoCodecKey, capture::AVVideoCodecJPEG}});
    newSession->addOutput(still);
    stillImageOutput = still;
  }
  newSession->commitConfiguration();
}

// Takes the first camera at the wanted position, else the first one listed, else null. With a
// front camera alone, asking for the back one returns the front one.
std::shared_ptr<capture::AVCaptureDevice> MessagesViewController::deviceWithMediaType(
    const std::string& mediaType, capture::AVCaptureDevicePosition position) {
  auto devices = capture::AVCaptureDevice::devicesWithMediaType(mediaType);
  std::shared_ptr<capture::AVCaptureDevice> captureDevice = devices.empty() ? nullptr : devices.front();
  for (const auto& device : devices) {
    if (device->position() == position) {
      captureDevice = device;
      break;
    }
  }
  return captureDevice;
}

void MessagesViewController::checkDeviceAuthorizationStatus() {
  auto self = weakSelf();
  capture::AVCaptureDevice::requestAccessForMediaType(capture::AVMediaTypeVideo, [self](bool granted) {
    // The answer arrives on the capture framework's queue, while labels belong to the main queue.
    // The controller is locked only there, as it may go away in between.
    dispatch::Queue::main()->async([self, granted] {
      auto strong = self.lock();
      if (!strong || !strong->myLabelTouchToShoot) return;
      if (granted) {
        // The text changes while the label is hidden; metodoSettaViewLayout is what shows it again
        // as a hint.
        strong->myLabelTouchToShoot->setAlpha(0);
        strong->myLabelTouchToShoot->setText("Tap to Shoot");
      } else {
        strong->myLabelTouchToShoot->setAlpha(1);
        strong->myLabelTouchToShoot->setText("Allow Camera Acces");
      }
    });
  });
}

// The shot starts on the session queue, behind any configuration or camera switch already waiting
// there. Its JPEG is decoded in the capture handler, and the picture then goes to
// metodoImpostaViewDaSalavre on the main queue.
void MessagesViewController::myButtonScattaACTION(const std::shared_ptr<ui::UIView>&) {
  if (myButtonScatta) myButtonScatta->setEnabled(true);
  if (!sessionQueue) return;
  auto self = weakSelf();
  sessionQueue->async([self] {
    auto strong = self.lock();
    if (!strong || !strong->stillImageOutput) return;
    auto still = strong->stillImageOutput;
    // Fetched and turned to portrait at each shot, because a camera switch changes the input
    // behind the connection.
    auto videoConnection = still->connectionWithMediaType(capture::AVMediaTypeVideo);
    if (videoConnection) videoConnection->setVideoOrientation(capture::AVCaptureVideoOrientationPortrait);
    // Without a camera input there is no connection: the capture then reports an error and
    // the handler below ignores it.
    still->captureStillImageAsynchronouslyFromConnection(
        videoConnection,
        [self](std::shared_ptr<capture::CMSampleBuffer> buffer, std::optional<foundation::Error> error) {
          if (!buffer || error) return;
          auto data = capture::AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(buffer);
          // Stays the empty image when there is no data or it does not decode; the hand-over to
          // the main queue takes place either way.
          imaging::Image image = imaging::UIImage::empty();
          if (data) {
            auto decoded = ui::imageWithData(data);
            if (decoded)
              image = *decoded;
            else
              foundation::Log::diagnostic("Velora-Camera-Message: " + decoded.error().message);
          }
          dispatch::Queue::main()->async([self, image] {
            if (auto controller = self.lock()) controller->metodoImpostaViewDaSalavre(image);
          });
          NSLog("aggiorno conc");
        });
  });
}

void MessagesViewController::myButtonChangeCameraACTION(const std::shared_ptr<ui::UIView>&) {
  if (!sessionQueue) return;
  auto self = weakSelf();
  // On the serial queue a switch cannot overlap the first configuration or another switch, so
  // videoDevice and videoDeviceInput are read as a matching pair.
  sessionQueue->async([self] {
    auto strong = self.lock();
    if (!strong || !strong->session) return;
    auto current = strong->videoDevice.load();
    // A missing device reads as position unspecified.
    capture::AVCaptureDevicePosition position =
        current ? current->position() : capture::AVCaptureDevicePositionUnspecified;
    capture::AVCaptureDevicePosition preferred = capture::AVCaptureDevicePositionUnspecified;
    switch (position) {
      case capture::AVCaptureDevicePositionUnspecified:
      case capture::AVCaptureDevicePositionFront:
        preferred = capture::AVCaptureDevicePositionBack;
        NSLog("Back");
        break;
      case capture::AVCaptureDevicePositionBack:
        preferred = capture::AVCaptureDevicePositionFront;
        break;
      default:
        preferred = capture::AVCaptureDevicePositionUnspecified;
    }
    // The preferred position is a wish: with a single back camera, front is preferred, nothing
    // matches, and the same back camera comes back with a new input.
    auto device = deviceWithMediaType(capture::AVMediaTypeVideo, preferred);
    auto input = capture::AVCaptureDeviceInput::deviceInputWithDevice(device, nullptr);

    auto& s = *strong->session;
    s.beginConfiguration();
    // The old input has to leave first, as a session with a camera in place can turn down a second
    // one. If the new input is refused, the old one goes back and videoDevice keeps its value.
    s.removeInput(strong->videoDeviceInput);
    if (s.canAddInput(input)) {
      s.addInput(input);
      strong->videoDeviceInput = input;
      strong->videoDevice.store(input->device());
    } else {
      s.addInput(strong->videoDeviceInput);
    }
    s.commitConfiguration();
  });
}

void MessagesViewController::mySliderExposureACTION(const std::shared_ptr<ui::UIView>& sender) {
  // A sender that is not a slider falls back to the outlet; with neither, the bias is set to 0.
  auto slider = std::dynamic_pointer_cast<ui::UISlider>(sender);
  if (!slider) slider = mySliderExposure;
  auto device = videoDevice.load();
  if (!device) {
    NSLog("%@", {});  // no camera: no device to lock and no error to show
    return;
  }
  // The device ignores a bias set without this lock. When the lock is refused, the exposure stays
  // as it was and the reason is logged.
  auto locked = device->lockForConfiguration();
  if (locked) {
    device->setExposureTargetBias(slider ? slider->value() : 0.0f, nullptr);
    NSLog("Bias vsl %f", {static_cast<double>(device->exposureTargetBias())});
  } else {
    NSLog("%@", {locked.error().message});
  }
}
