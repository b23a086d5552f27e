// The capture library shows virtual cameras without loading GStreamer, and capture::start()
// alone does not load it either: the first GStreamer camera that starts does. This program
// links the capture library only (no test of it initialises GStreamer first).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "capture/CameraPermission.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureInput.h"
#include "capture/CaptureOutput.h"
#include "capture/CaptureSession.h"
#include "capture/Start.h"
#include "capture/VirtualCameras.h"
#include "common/LoadedLibraries.h"
#include "dispatch/Queue.h"

namespace {
using namespace capture;

using testsupport::loaded;

// A running session on `spec`'s camera; its first preview frame, or null.
imaging::Image firstFrame(const VirtualCameraSpec& spec) {
  auto device = std::make_shared<AVCaptureDevice>(spec);
  std::optional<foundation::Error> error;
  auto input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
  if (!input) return nullptr;
  auto session = AVCaptureSession::make();
  session->addInput(input);
  session->startRunning();
  auto frame = session->previewFrame();
  session->stopRunning();
  return frame;
}

TEST(LazyCameraStack, GStreamerLoadsWithTheFirstGStreamerCameraOnly) {
  ASSERT_FALSE(loaded("libgstreamer")) << "the program maps GStreamer before any camera";
  dispatch::MainLoop::bindToCurrentThread();
  setPermissionPrompt([](const std::string&) { return true; });
  std::atomic<bool> answered{false};
  AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool) { answered = true; });
  while (!answered) std::this_thread::yield();

  ASSERT_TRUE(capture::start());
  EXPECT_FALSE(loaded("libgstreamer")) << "capture::start() loaded GStreamer";
  EXPECT_TRUE(firstFrame(defaultVirtualCameras().at(0)));
  EXPECT_FALSE(loaded("libgstreamer")) << "a virtual camera loaded GStreamer";

  std::string problem;
  auto spec = parseVirtualCamera("gst:videotestsrc ! video/x-raw,width=48,height=64", problem);
  ASSERT_TRUE(spec) << problem;
  EXPECT_FALSE(loaded("libgstreamer")) << "a GStreamer camera's description loaded GStreamer";
  auto frame = firstFrame(*spec);
  ASSERT_TRUE(frame) << "the GStreamer camera shows nothing";
  EXPECT_EQ(frame->pixelWidth(), 48);
  EXPECT_TRUE(loaded("libgstreamer"));
  EXPECT_TRUE(loaded("libvelora_capture_gst"));
}

}  // namespace
