// The capture framework over virtual cameras: sessions, connections, stills, permission.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "capture/CameraPermission.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureInput.h"
#include "capture/CaptureOutput.h"
#include "capture/CaptureSession.h"
#include "capture/FrameSource.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "ui/ImageWithData.h"

namespace {
using namespace capture;

// Each call makes a new device, so two inputs from here never share a camera, even at the same
// position.
std::shared_ptr<AVCaptureDeviceInput> inputFor(AVCaptureDevicePosition position) {
  VirtualCameraSpec spec;
  spec.position = position;
  return std::make_shared<AVCaptureDeviceInput>(std::make_shared<AVCaptureDevice>(spec));
}

TEST(VirtualCameras, ParsesWhatAUserTypes) {
  struct Case {
    const char* text;
    bool ok;
    AVCaptureDevicePosition position;
    bool file, canOpen, canConfigure, fails;
  };
  // The picture source comes first after the equals sign, then flags: "broken" clears canOpen,
  // "locked" clears canConfigure and "fails" sets failsCapture. The refused rows have an unknown
  // position, no equals sign, an empty source and an unknown flag.
  const Case cases[] = {
      {"back=scene", true, AVCaptureDevicePositionBack, false, true, true, false},
      {"front=/tmp/p.jpg", true, AVCaptureDevicePositionFront, true, true, true, false},
      {"unspecified=scene,broken,locked", true, AVCaptureDevicePositionUnspecified, false, false, false, false},
      {"back=scene,fails", true, AVCaptureDevicePositionBack, false, true, true, true},
      {"side=scene", false, 0, false, false, false, false},
      {"back", false, 0, false, false, false, false},
      {"back=", false, 0, false, false, false, false},
      {"back=scene,sticky", false, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto spec = parseVirtualCamera(c.text, problem);
    ASSERT_EQ(spec.has_value(), c.ok) << c.text;
    // A refused text has no camera to compare, but it must come with a reason for the user.
    if (!spec) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_EQ(spec->position, c.position) << c.text;
    EXPECT_EQ(spec->imageFile.has_value(), c.file) << c.text;
    EXPECT_EQ(spec->canOpen, c.canOpen) << c.text;
    EXPECT_EQ(spec->canConfigure, c.canConfigure) << c.text;
    EXPECT_EQ(spec->failsCapture, c.fails) << c.text;
  }
}

TEST(VirtualCameras, ListedInTheConfiguredOrderAsTheSameObjects) {
  VirtualCameraSpec front, back;
  front.position = AVCaptureDevicePositionFront;
  back.position = AVCaptureDevicePositionBack;
  // The front camera goes first on purpose, so that an order sorted by position would be noticed.
  setVirtualCameras({front, back});
  auto first = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
  auto again = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->position(), AVCaptureDevicePositionFront);
  // The two lists hold pointers, so this compares identity: asking again does not create new
  // devices.
  EXPECT_EQ(first, again);
  EXPECT_NE(first[0]->uniqueID(), first[1]->uniqueID());
  // The back camera is the default although it is listed second.
  EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), first[1]);
  EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeAudio).empty());
  // The camera list is shared by the whole process, so it is emptied again for the tests that
  // follow.
  setVirtualCameras({});
  EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).empty());
}

TEST(CaptureSession, OneCameraAtATimeAndOneOutputOfEachKind) {
  auto session = AVCaptureSession::make();
  auto back = inputFor(AVCaptureDevicePositionBack), front = inputFor(AVCaptureDevicePositionFront);
  EXPECT_FALSE(session->canAddInput(nullptr));
  ASSERT_TRUE(session->canAddInput(back));
  session->addInput(back);
  // With a camera in place, both the same input again and a different one are refused until it is
  // removed.
  EXPECT_FALSE(session->canAddInput(back));
  EXPECT_FALSE(session->canAddInput(front));
  session->addInput(front);  // refused: nothing added
  EXPECT_EQ(session->inputs().size(), 1u);
  session->removeInput(back);
  EXPECT_TRUE(session->canAddInput(front));

  auto still = std::make_shared<AVCaptureStillImageOutput>();
  ASSERT_TRUE(session->canAddOutput(still));
  session->addOutput(still);
  EXPECT_FALSE(session->canAddOutput(std::make_shared<AVCaptureStillImageOutput>()));
  // The limit is per kind, so a movie output fits beside the still output.
  EXPECT_TRUE(session->canAddOutput(std::make_shared<AVCaptureMovieFileOutput>()));
  // An output belongs to one session.
  EXPECT_FALSE(AVCaptureSession::make()->canAddOutput(still));
}

TEST(CaptureSession, ConnectionsComeAndGoWithTheCameraInput) {
  auto session = AVCaptureSession::make();
  auto movie = std::make_shared<AVCaptureMovieFileOutput>();
  session->beginConfiguration();
  session->addOutput(movie);
  // An output alone has no connection, because a connection joins it to a camera input.
  EXPECT_FALSE(movie->connectionWithMediaType(AVMediaTypeVideo));
  auto back = inputFor(AVCaptureDevicePositionBack);
  session->addInput(back);
  auto connection = movie->connectionWithMediaType(AVMediaTypeVideo);
  ASSERT_TRUE(connection);  // already inside the configuration
  EXPECT_EQ(connection->input(), back);
  session->commitConfiguration();
  EXPECT_FALSE(movie->connectionWithMediaType(AVMediaTypeAudio));
  connection->setPreferredVideoStabilizationMode(AVCaptureVideoStabilizationModeAuto);
  // Auto is a preference only; the connection reports the mode it settled on.
  EXPECT_EQ(connection->activeVideoStabilizationMode(), AVCaptureVideoStabilizationModeStandard);
  // Removing the input takes away the connection and, with no camera left, the preview frame too.
  session->removeInput(back);
  EXPECT_FALSE(movie->connectionWithMediaType(AVMediaTypeVideo));
  EXPECT_FALSE(session->previewFrame());
}

TEST(CaptureDevice, InputsAndLocksFailAsConfigured) {
  VirtualCameraSpec broken;
  broken.canOpen = false;
  broken.canConfigure = false;
  auto device = std::make_shared<AVCaptureDevice>(broken);
  std::optional<foundation::Error> error;
  // Failure is reported twice: no input is returned, and the reason is stored through the pointer.
  EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(device, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("Cannot use Back Camera"), std::string::npos);
  EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(nullptr, &error));
  EXPECT_TRUE(error);
  EXPECT_FALSE(device->lockForConfiguration().ok());
  device->setExposureTargetBias(2, nullptr);  // without the lock: ignored
  EXPECT_EQ(device->exposureTargetBias(), 0);

  // A default camera can be locked, so the bias set next takes effect, unlike the one above.
  auto good = std::make_shared<AVCaptureDevice>(VirtualCameraSpec{});
  ASSERT_TRUE(good->lockForConfiguration().ok());
  good->setExposureTargetBias(12.5f, nullptr);  // beyond the range: kept as given
  EXPECT_EQ(good->exposureTargetBias(), 12.5f);
}

TEST(CaptureDevice, ExposureBiasBrightensAndDarkensTheFrame) {
  auto px = std::make_shared<imaging::PixelBuffer>(1, 1);
  px->bytes = {100, 50, 200, 255};
  auto image = imaging::UIImage::withPixels(px, 1);
  // A bias of 0 returns the very same image object, without a copy.
  EXPECT_EQ(applyExposureBias(image, 0), image);
  auto brighter = applyExposureBias(image, 1);
  // One stop up doubles each colour: 50 gives 100, while 200 would give 400 and is capped at 255.
  // One stop down halves them. Alpha stays 255 both ways.
  EXPECT_EQ(brighter->pixels()->bytes, (std::vector<std::uint8_t>{200, 100, 255, 255}));
  auto darker = applyExposureBias(image, -1);
  EXPECT_EQ(darker->pixels()->bytes, (std::vector<std::uint8_t>{50, 25, 100, 255}));
}

// Camera access granted, as a person would answer the prompt.
void grantCameraAccess() {
  // Earlier answers are cleared first, since a stored one would be returned without asking the
  // prompt installed next.
  resetPermissionAnswers();
  setPermissionPrompt([](const std::string&) { return true; });
  // Atomic because the answer may arrive on another thread. The handler refers to this local, so
  // the function must not return before it has run.
  std::atomic<bool> answered{false};
  AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool) { answered = true; });
  while (!answered) std::this_thread::yield();
}

// Base for the still tests: holds what the handler of the latest capture received, so a further
// capture overwrites it.
class StillCapture : public ::testing::Test {
 protected:
  // Binding the main loop to the test thread gives isMainThread() in the handler something to
  // compare with.
  void SetUp() override {
    dispatch::MainLoop::bindToCurrentThread();
    grantCameraAccess();
  }
  // Captures once and waits for the handler.
  void capture(AVCaptureStillImageOutput& output, const std::shared_ptr<AVCaptureConnection>& connection) {
    std::atomic<bool> done{false};
    output.captureStillImageAsynchronouslyFromConnection(
        connection, [&](std::shared_ptr<CMSampleBuffer> b, std::optional<foundation::Error> e) {
          onMain = dispatch::MainLoop::isMainThread();
          buffer = std::move(b);
          error = std::move(e);
          // Set last: once the waiting thread sees it, the buffer, the error and the thread flag
          // written before it are visible as well.
          done = true;
        });
    while (!done) std::this_thread::yield();
  }
  std::shared_ptr<CMSampleBuffer> buffer;
  std::optional<foundation::Error> error;
  // Starts true, so a check for "off the main thread" passes only after a handler has stored
  // false.
  bool onMain = true;
};

TEST_F(StillCapture, DeliversAJpegOfTheCameraOffTheMainThread) {
  auto session = AVCaptureSession::make();
  auto still = std::make_shared<AVCaptureStillImageOutput>();
  session->addInput(inputFor(AVCaptureDevicePositionBack));
  session->addOutput(still);
  // The session has to run before a capture; ReportsAnErrorWithoutConnectionSessionOrWorkingCamera
  // covers the case where it does not.
  session->startRunning();
  capture(*still, still->connectionWithMediaType(AVMediaTypeVideo));
  EXPECT_FALSE(onMain);
  ASSERT_TRUE(buffer) << (error ? error->message : "");
  auto data = AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(buffer);
  ASSERT_TRUE(data);
  auto decoded = imaging::decodeImageData(
      std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data->bytes()), data->length()));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ((*decoded)->pixelWidth(), FrameSource::kStillWidth);
  EXPECT_EQ((*decoded)->pixelHeight(), FrameSource::kStillHeight);
  EXPECT_FALSE(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(nullptr));
}

// What the handler turns into an image is exactly what decoding the still's bytes gives,
// without a decode; an unchanged picture gives the same photo again, a new bias a new one.
TEST_F(StillCapture, AStillCarriesWhatItsBytesDecodeTo) {
  // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not a
  // string literal.
  char pattern[] = "/tmp/still-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(pattern);
  auto px = std::make_shared<imaging::PixelBuffer>(30, 40);
  // A row is 30 * 4 = 120 bytes, so i / 120 is the row number, 0 to 39, and blue changes from row
  // to row. Red repeats every 251 pixels, out of step with the rows, so shifted or swapped pixels
  // would show.
  for (std::size_t i = 0; i < px->bytes.size(); i += 4) {
    px->bytes[i] = static_cast<std::uint8_t>(i % 251);
    px->bytes[i + 1] = 90;
    px->bytes[i + 2] = static_cast<std::uint8_t>((i / 120) % 256);
    px->bytes[i + 3] = 255;
  }
  auto png = imaging::encodePNG(*imaging::UIImage::withPixels(px, 1));
  ASSERT_TRUE(png.ok());
  ASSERT_TRUE(foundation::writeFileAtomically(dir / "picture.png", std::span<const std::uint8_t>(*png)).ok());
  VirtualCameraSpec spec;
  spec.imageFile = dir / "picture.png";
  auto device = std::make_shared<AVCaptureDevice>(spec);
  auto session = AVCaptureSession::make();
  auto still = std::make_shared<AVCaptureStillImageOutput>();
  session->addInput(std::make_shared<AVCaptureDeviceInput>(device));
  session->addOutput(still);
  session->startRunning();

  // Returns a copy of the pointer, because the next capture overwrites the fixture's buffer while
  // the earlier still is needed for comparison.
  auto shot = [&] {
    capture(*still, still->connectionWithMediaType(AVMediaTypeVideo));
    EXPECT_TRUE(buffer) << (error ? error->message : "");
    return buffer;
  };
  // Goes from a still to an image in two ways: through ui::imageWithData, as a handler would, and
  // by really decoding the bytes. Its ASSERTs leave only the lambda, not the test.
  auto expectDecodesAsCarried = [](const std::shared_ptr<CMSampleBuffer>& b) {
    auto data = AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(b);
    ASSERT_TRUE(data);
    auto fromData = ui::imageWithData(data);
    auto decoded = imaging::decodeImageData(
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data->bytes()), data->length()));
    ASSERT_TRUE(fromData.ok() && decoded.ok());
    // Compares pointers: getting the carried image object itself shows that nothing was decoded.
    EXPECT_EQ(*fromData, b->decodedImage());  // taken as carried
    EXPECT_EQ((*fromData)->pixels()->bytes, (*decoded)->pixels()->bytes);
  };

  auto first = shot();
  // shot() only records a failure and may still return null, so the test stops here before using
  // the still.
  ASSERT_TRUE(first);
  expectDecodesAsCarried(first);
  auto second = shot();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sharedJPEG(), first->sharedJPEG());
  EXPECT_EQ(second->decodedImage(), first->decodedImage());

  // Without the lock the new bias would be ignored and the next photo would equal the first.
  ASSERT_TRUE(device->lockForConfiguration().ok());
  device->setExposureTargetBias(1, nullptr);
  auto brighter = shot();
  ASSERT_TRUE(brighter);
  EXPECT_NE(brighter->jpeg(), first->jpeg());
  expectDecodesAsCarried(brighter);
  std::filesystem::remove_all(dir);
}

TEST_F(StillCapture, ReportsAnErrorWithoutConnectionSessionOrWorkingCamera) {
  auto session = AVCaptureSession::make();
  auto still = std::make_shared<AVCaptureStillImageOutput>();
  session->addOutput(still);
  // The null connection has to reach the handler as an error; a capture that never called it would
  // leave the test waiting.
  capture(*still, nullptr);  // no camera input, so no connection
  EXPECT_FALSE(buffer);
  EXPECT_TRUE(error);

  VirtualCameraSpec failing;
  failing.failsCapture = true;
  // The camera can be opened and added normally; only taking the picture fails. That separates the
  // two captures below: the first fails for want of a running session, the second because of the
  // camera.
  session->addInput(std::make_shared<AVCaptureDeviceInput>(std::make_shared<AVCaptureDevice>(failing)));
  capture(*still, still->connectionWithMediaType(AVMediaTypeVideo));  // not running yet
  EXPECT_TRUE(error);
  session->startRunning();
  capture(*still, still->connectionWithMediaType(AVMediaTypeVideo));  // the camera fails
  EXPECT_FALSE(buffer);
  ASSERT_TRUE(error);
}

TEST(CameraPermission, PromptsOnceThenAnswersFromTheStore) {
  // The same steps run twice: with answers kept in memory only, then with a store file.
  for (bool useFile : {false, true}) {
    char pattern[] = "/tmp/permission-test-XXXXXX";
    std::filesystem::path dir = mkdtemp(pattern);
    resetPermissionAnswers();
    setPermissionStoreFile(useFile ? std::optional(dir / "camera.json") : std::nullopt);
    std::atomic<int> prompts{0};
    // Counts how often the user would be asked, and always refuses.
    setPermissionPrompt([&](const std::string&) {
      ++prompts;
      return false;
    });
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);
    // The first request prompts; the second must get the same refusal from the stored answer.
    for (int i = 0; i < 2; ++i) {
      std::atomic<int> answers{0};
      // Starts true, so a false can only have come from the handler.
      std::atomic<bool> granted{true};
      AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool g) {
        // Stored before the counter goes up, because the waiting loop watches the counter and then
        // reads this value.
        granted = g;
        ++answers;
      });
      while (answers == 0) std::this_thread::yield();
      EXPECT_FALSE(granted);
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);
    if (useFile) {
      // The answer outlives the process's memory: a reset leaves the file's answer.
      resetPermissionAnswers();
      EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);
      // The file may be read and written by its owner and by nobody else, mode 0600.
      EXPECT_EQ(std::filesystem::status(dir / "camera.json").permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // The store setting is process-wide, so it is detached before the folder holding the file is
    // deleted.
    setPermissionStoreFile(std::nullopt);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
