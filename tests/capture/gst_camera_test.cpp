// Cameras over GStreamer sources (videotestsrc standing in for a webcam): live frames, stills,
// the camera's own JPEG, exposure in the frames, a camera that goes away, refused access, and
// where the machine's cameras sit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "capture/CameraPermission.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureInput.h"
#include "capture/CaptureOutput.h"
#include "capture/CaptureSession.h"
#include "capture/GstCameraFeed.h"
#include "capture/Start.h"
#include "capture/SystemCameras.h"
#include "capture/VirtualCameras.h"
#include "capture/detail/SystemCameras.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"

namespace {
using namespace capture;

// Old answers are cleared before the new prompt is installed, so `grant` decides the request that
// follows. The function returns only once the callback has run: access is then settled before a
// test opens a device, and the callback never outlives the local flag it refers to.
void answerCameraAccess(bool grant) {
  resetPermissionAnswers();
  setPermissionPrompt([grant](const std::string&) { return grant; });
  // Atomic because the callback may run on another thread while the loop below reads the flag.
  std::atomic<bool> answered{false};
  AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool) { answered = true; });
  while (!answered) std::this_thread::yield();
}

// Adds the `gst:` prefix, so callers pass only the pipeline text. The device is built straight
// from the parsed description, without setVirtualCameras; the test that needs a listed camera
// registers its own.
std::shared_ptr<AVCaptureDevice> gstCamera(const std::string& source) {
  std::string problem;
  auto spec = parseVirtualCamera("gst:" + source, problem);
  EXPECT_TRUE(spec) << problem;
  return std::make_shared<AVCaptureDevice>(*spec);
}

// Waits (real time, up to two seconds) until `condition` holds.
template <class F>
bool eventually(F condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One more check after the last sleep, so a condition that came true during those final 10 ms
  // still counts.
  return condition();
}

// The first value of a JPEG's first quantization table (the DC step of its luminance).
int firstQuantizer(const std::vector<std::uint8_t>& jpeg) {
  // The marker FF DB is followed by two length bytes and one byte for precision and table number,
  // which puts the first value at i + 5. Writing the bound as i + 5 < size keeps that read inside
  // the data and also copes with input shorter than six bytes.
  for (std::size_t i = 0; i + 5 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB) return jpeg[i + 5];
  // Table bytes run from 0 to 255, so -1 cannot be mistaken for a step, and data without a table
  // fails the comparison.
  return -1;
}

// What the completion handler delivered: the picture, or the reason there is none.
struct Shot {
  std::shared_ptr<CMSampleBuffer> buffer;
  std::optional<foundation::Error> error;
};

// Turns the asynchronous capture into a blocking call. It relies on the handler being called on
// failure too, as the tests of lost and refused cameras do when they shoot.
Shot shoot(AVCaptureStillImageOutput& output) {
  std::atomic<bool> done{false};
  Shot shot;
  output.captureStillImageAsynchronouslyFromConnection(
      output.connectionWithMediaType(AVMediaTypeVideo),
      [&](std::shared_ptr<CMSampleBuffer> b, std::optional<foundation::Error> e) {
        // The result is stored before `done` is set. The waiting thread reads `shot` as soon as it
        // sees the flag, so the other order would let it read a half-written value.
        shot = Shot{std::move(b), std::move(e)};
        done = true;
      });
  while (!done) std::this_thread::yield();
  return shot;
}

// A session running on `device` with a still output.
struct Running {
  std::shared_ptr<AVCaptureSession> session = AVCaptureSession::make();
  std::shared_ptr<AVCaptureStillImageOutput> still = std::make_shared<AVCaptureStillImageOutput>();
  // Holds the reason when the device could not be opened as an input; empty otherwise.
  std::optional<foundation::Error> inputError;
  // A device that cannot be opened leaves the session without an input, but the output is still
  // added and the session still started. That lets a test ask a refused camera for previews and
  // stills.
  explicit Running(const std::shared_ptr<AVCaptureDevice>& device) {
    auto input = AVCaptureDeviceInput::deviceInputWithDevice(device, &inputError);
    if (input) session->addInput(input);
    session->addOutput(still);
    session->startRunning();
  }
};

class GstCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(capture::start());  // as a program's main does
    dispatch::MainLoop::bindToCurrentThread();
    answerCameraAccess(true);
  }
};

TEST(GstCameraSpec, AGstreamerSourceIsACamera) {
  struct Case {
    const char* text;
    bool ok;
    AVCaptureDevicePosition position;
    // The pipeline is the text after `gst:`, passed on unchanged, including its own `!` and `=`
    // signs.
    const char* pipeline;
  };
  const Case cases[] = {
      {"gst:videotestsrc pattern=ball", true, AVCaptureDevicePositionUnspecified, "videotestsrc pattern=ball"},
      {"front=gst:videotestsrc ! video/x-raw,width=64", true, AVCaptureDevicePositionFront,
       "videotestsrc ! video/x-raw,width=64"},
      {"gst:", false, 0, ""},
      {"side=gst:videotestsrc", false, 0, ""},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto spec = parseVirtualCamera(c.text, problem);
    ASSERT_EQ(spec.has_value(), c.ok) << c.text;
    // Rejected texts must explain themselves; the position and pipeline in their rows are only
    // fillers and are not compared.
    if (!spec) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_EQ(spec->position, c.position) << c.text;
    EXPECT_EQ(spec->pipeline, c.pipeline) << c.text;
  }
}

// Without the program's start, a GStreamer camera does not start GStreamer itself: it says
// what is missing. (CTest runs each test in a process of its own; run with the others in one
// process, the start may have happened already.)
TEST(GstCameraUnstarted, SaysTheCameraStackWasNotStarted) {
  if (capture::checkStarted()) GTEST_SKIP() << "another test in this process started the camera stack";
  GstCameraFeed feed("videotestsrc");
  auto started = feed.start();
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().message.find("capture::start()"), std::string::npos) << started.error().message;
}

// A landscape webcam held upright shows the centre of its frame in 3:4 portrait.
TEST_F(GstCamera, ShowsLiveFramesCutToPortraitAtTheSourceRate) {
  auto device = gstCamera("videotestsrc pattern=ball ! video/x-raw,width=160,height=120,framerate=30/1");
  Running run(device);
  ASSERT_FALSE(run.inputError) << run.inputError->message;
  ASSERT_TRUE(run.session->isRunning());
  auto first = run.session->previewFrame();  // startRunning waited for it
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelWidth(), 90);
  EXPECT_EQ(first->pixelHeight(), 120);
  // Counted from here, three more frames take about 100 ms at 30 frames a second, well within the
  // two seconds that eventually() allows.
  auto count = device->frameCount();
  ASSERT_TRUE(eventually([&] { return device->frameCount() >= count + 3; }));
  auto later = run.session->previewFrame();
  EXPECT_NE(later->pixels()->bytes, first->pixels()->bytes);  // the ball moved
}

// A still is the current frame as JPEG; a camera that sends JPEG of that very picture gives
// its own bytes (not when its frame had to be cut to portrait).
TEST_F(GstCamera, StillsAreTheCurrentFrameAsJpeg) {
  struct Case {
    const char* source;
    int width, height;
    // Whether the still should be the camera's own JPEG. The usual JPEG scaling for quality 40 is
    // 5000 / 40 = 125 percent, which turns the standard first step of 16 into 20; that is how the
    // check at the end of the loop recognises the camera's bytes. The third source sends JPEG too,
    // but at 160x120, so its picture is cut to 90x120 and encoded again.
    bool cameraJpeg;
  };
  const Case cases[] = {
      {"videotestsrc pattern=ball ! video/x-raw,width=96,height=128", 96, 128, false},
      {"videotestsrc pattern=ball ! video/x-raw,width=96,height=128 ! jpegenc quality=40", 96, 128, true},
      {"videotestsrc pattern=ball ! video/x-raw,width=160,height=120 ! jpegenc quality=40", 90, 120, false},
  };
  for (const Case& c : cases) {
    auto device = gstCamera(c.source);
    Running run(device);
    auto shot = shoot(*run.still);
    ASSERT_TRUE(shot.buffer) << c.source << ": " << (shot.error ? shot.error->message : "");
    const auto& jpeg = shot.buffer->jpeg();
    auto decoded = imaging::decodeImageData(std::span<const std::uint8_t>(jpeg));
    ASSERT_TRUE(decoded.ok()) << c.source;
    EXPECT_EQ((*decoded)->pixelWidth(), c.width) << c.source;
    EXPECT_EQ((*decoded)->pixelHeight(), c.height) << c.source;
    EXPECT_EQ(shot.buffer->decodedImage()->pixelWidth(), c.width) << c.source;
    // The camera's own bytes keep its quality-40 tables; a still encoded here has ours.
    EXPECT_EQ(firstQuantizer(jpeg), c.cameraJpeg ? 20 : 3) << c.source;
  }
}

TEST_F(GstCamera, ExposureBiasWithoutADeviceControlIsInTheFrames) {
  auto device =
      gstCamera("videotestsrc pattern=solid-color foreground-color=0xff808080 ! video/x-raw,width=8,height=8");
  Running run(device);
  // Fetches a new preview frame at each call, so it shows the bias in force at that moment.
  auto level = [&] { return run.session->previewFrame()->pixels()->bytes[0]; };
  int plain = level();
  ASSERT_TRUE(device->lockForConfiguration().ok());
  device->setExposureTargetBias(1, nullptr);
  EXPECT_EQ(device->exposureTargetBias(), 1.0f);
  // For a mid grey that reads about 128, this asks for more than about 228 and the check for -1
  // for less than about 78: one step up must nearly double the value and one step down nearly
  // halve it.
  EXPECT_GT(level(), plain + 100);
  // The bias replaces the earlier one and does not add to it: +1 followed by -1 as a sum would
  // give the plain level again and fail the check below.
  device->setExposureTargetBias(-1, nullptr);
  EXPECT_LT(level(), plain - 50);
}

// A stream that ends is a camera unplugged: the session stops, shots fail, it is not listed.
TEST_F(GstCamera, ACameraThatGoesAwayStopsItsSession) {
  std::string problem;
  auto spec = parseVirtualCamera("gst:videotestsrc num-buffers=5 ! video/x-raw,width=32,height=24", problem);
  ASSERT_TRUE(spec);
  // Registered in the list, unlike the cameras of gstCamera(), because the test also checks that
  // the camera disappears from it.
  setVirtualCameras({*spec});
  auto device = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).at(0);
  Running run(device);
  // The source ends by itself after five buffers, so the loss arrives at its own time and has to
  // be waited for.
  ASSERT_TRUE(eventually([&] { return !device->isConnected(); }));
  EXPECT_FALSE(run.session->isRunning());
  EXPECT_FALSE(run.session->previewFrame());
  auto shot = shoot(*run.still);
  EXPECT_FALSE(shot.buffer);
  EXPECT_TRUE(shot.error);
  EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).empty());
  std::optional<foundation::Error> error;
  // The device object still exists, but opening it again must fail with an error.
  EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(device, &error));
  EXPECT_TRUE(error);
  // The list is shared by the whole process, so the default cameras are put back for later tests.
  setVirtualCameras(defaultVirtualCameras());
}

// Both texts parse, which gstCamera() expects; an unknown element or an absent device shows up
// only when the input is opened.
TEST_F(GstCamera, ASourceThatCannotStartIsACameraThatCannotOpen) {
  for (const char* source : {"nosuchgstreamerelement", "v4l2src device=/dev/velora-no-such-camera"}) {
    std::optional<foundation::Error> error;
    EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(gstCamera(source), &error)) << source;
    ASSERT_TRUE(error) << source;
    EXPECT_NE(error->message.find("Cannot use"), std::string::npos) << error->message;
  }
}

// Access granted after the session was set up: the source that cannot start is tried once,
// and its reason told once, however often the preview asks for a frame.
TEST_F(GstCamera, ASourceThatCannotStartSaysSoOnce) {
  answerCameraAccess(false);
  auto device = gstCamera("nosuchgstreamerelement");
  Running run(device);
  ASSERT_FALSE(run.inputError) << run.inputError->message;
  answerCameraAccess(true);
  const std::size_t before = cameraProblemCount();
  foundation::LogCapture log;
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(run.session->previewFrame());
  EXPECT_EQ(log.diagnostics().size(), 1u);
  ASSERT_EQ(cameraProblemCount(), before + 1);
  EXPECT_NE(cameraProblems().back().find("nosuchgstreamerelement"), std::string::npos) << cameraProblems().back();
}

TEST_F(GstCamera, ARefusedCameraNeverStreams) {
  // Overrides the grant from SetUp, and has to come before Running opens the device.
  answerCameraAccess(false);
  auto device = gstCamera("videotestsrc ! video/x-raw,width=32,height=24");
  Running run(device);
  // Gives a stream that wrongly started time to deliver a frame; without the pause a count of zero
  // would prove little.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(device->frameCount(), 0u);
  EXPECT_FALSE(run.session->previewFrame());
  EXPECT_FALSE(shoot(*run.still).buffer);
}

TEST(SystemCameras, BuiltInUserFacingCamerasAreInFront) {
  struct Case {
    const char* name;
    const char* location;
    AVCaptureDevicePosition position;
  };
  const Case cases[] = {
      {"Integrated Camera: Integrated C", "", AVCaptureDevicePositionFront},
      {"HD Pro Webcam C920", "", AVCaptureDevicePositionUnspecified},
      {"Built-in Front Camera", "", AVCaptureDevicePositionFront},
      {"\\_SB_.PCI0.GP13.XHC0.RHUB.PRT1", "back", AVCaptureDevicePositionBack},
      {"\\_SB_.PCI0.GP13.XHC0.RHUB.PRT2", "front", AVCaptureDevicePositionFront},
      {"Integrated Camera", "external", AVCaptureDevicePositionUnspecified},
  };
  for (const auto& c : cases) {
    detail::CameraDescription camera{c.name, {}};
    if (*c.location) camera.properties["api.libcamera.location"] = c.location;
    EXPECT_EQ(detail::positionOfCamera(camera), c.position) << c.name << " " << c.location;
  }
}

}  // namespace
