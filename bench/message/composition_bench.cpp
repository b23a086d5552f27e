// A shot of the message extension, for a 375-point view at scale 3 (a 2250 x 3000 JPEG):
// from the shutter to the attachment in the conversation, beside encoding the composed
// picture alone with the same call at quality 0.8, in one run. The summary at the end gives
// each path's mean over the encode's.
//
// Memory counters, in MB: rss_before_MB is the process's resident size when a measure starts
// (libraries, the bundle, the camera's picture and its last photo, the canvas's image views),
// after the heap has given back what earlier work freed (malloc_trim), so that path_peak_MB,
// the process's peak resident size while the measure runs (VmHWM reset at its start), shows
// what the path itself needs on top.
//
// The headline, "FreshFrame", shoots with a live GStreamer camera (1280 x 720 at 30 frames a
// second, cut to a 540 x 720 portrait picture), each shot on a frame no shot used before, as
// a user's shots are. The other paths shoot with the virtual camera, fed from
// VELORA_BENCH_PHOTO when set, else from the generated scene (which moves with the clock). A
// camera fed from a file delivers the same photo while its picture and bias stay the same, so
// with a photo the "RepeatedStill" path is the capture handler's own work plus the queue hops
// from the tap; "NewPicture" changes the exposure before each shot, so the camera also encodes
// and decodes a new photo inside the measure.
//
// Both sides of the ratio meet the picture as the shot does: the encode alone is given a
// picture composed just before each run (outside its measure), not one picture encoded over
// and over, and each of its runs, like each shot, follows a new frame of the live camera, so
// that the camera's own work (a frame every 33 ms) falls on both measures alike when they
// share one core. The shots run on the system clock (the set-up alone on a fixed one), so the main
// loop waits for the queues' hand-over as a host's does rather than polling them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "MessagesViewController.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureSession.h"
#include "capture/Start.h"
#include "capture/VirtualCameras.h"
#include "common/ImageLibrary.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TemporaryDirectory.h"
#include "foundation/URL.h"
#include "imaging/Codecs.h"
#include "messages/Extension.h"
#include "messages/Presenter.h"
#include "ui/Device.h"
#include "ui/ImageWithData.h"

namespace {

// A webcam-like live source: 30 frames a second of 1280 x 720, a moving picture.
constexpr const char* kLiveSource =
    "videotestsrc is-live=true pattern=ball ! video/x-raw,width=1280,height=720,framerate=30/1";

// A line of /proc/self/status ("VmHWM:", "VmRSS:") in MB; 0 when unknown.
double statusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}
// Gives freed heap back and starts a new peak at the resident size then (Linux: "5" to
// clear_refs).
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Mean wall time per iteration of each measure, in ms, for the summary.
std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An extension shown expanded at 375 x 600 on a phone, with a sticker chosen.
struct Setup {
  std::filesystem::path dir;
  std::shared_ptr<MessagesViewController> controller;
  std::shared_ptr<messages::MSConversation> conversation;
  std::unique_ptr<messages::MessagesPresenter> presenter;
  std::shared_ptr<capture::AVCaptureDevice> camera;

  Setup() {
    char pattern[] = "/tmp/message-bench-XXXXXX";
    dir = mkdtemp(pattern);
    foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(MESSAGE_BUNDLE_DIR));
    foundation::Clock::set(foundation::Date{1766061000});
    dispatch::MainLoop::bindToCurrentThread();
    ui::UIDevice::currentDevice().setModel("iPhone");
    ui::UIScreen::mainScreen().setScale(3);
    // The back camera is a live source with a new picture at every frame, as a user's is;
    // the front one the virtual camera (a photo or the generated scene).
    std::string problem;
    auto live = capture::parseVirtualCamera("back=gst:" + std::string(kLiveSource), problem);
    if (!live) {
      foundation::Log::diagnostic(problem);
      std::abort();
    }
    capture::VirtualCameraSpec front;
    front.position = capture::AVCaptureDevicePositionFront;
    const char* photo = std::getenv("VELORA_BENCH_PHOTO");
    if (photo && *photo) front.imageFile = photo;
    capture::setVirtualCameras({*live, front});
    // The person allowed the camera before.
    std::atomic<bool> answered{false};
    capture::AVCaptureDevice::requestAccessForMediaType(capture::AVMediaTypeVideo, [&](bool) { answered = true; });
    while (!answered) std::this_thread::yield();
    registerMessageExtensionClasses();
    auto made = messages::makePrincipalViewController();
    if (!made) {
      foundation::Log::diagnostic(made.error().message);
      std::abort();
    }
    controller = std::dynamic_pointer_cast<MessagesViewController>(*made);
    conversation = std::make_shared<messages::MSConversation>(dir / "conversation");
    presenter = std::make_unique<messages::MessagesPresenter>(*made, conversation);
    // Compact is as wide as expanded, so every shot composes the same 750 x 1000 canvas.
    presenter->setSize(messages::MSMessagesAppPresentationStyleExpanded, ui::CGSize{375, 600});
    presenter->setSize(messages::MSMessagesAppPresentationStyleCompact, ui::CGSize{375, 258});
    presenter->present(messages::MSMessagesAppPresentationStyleExpanded);
    dispatch::MainLoop::runUntilIdle();
    controller->myTableView->tapRowAtIndexPath({0, 5});
    useCamera(capture::AVCaptureDevicePositionBack);
    shoot();  // the canvas holds a composed shot from here on
    // The set-up ran on a fixed clock; the shots run on the system's, as a user's do: the
    // main loop then sleeps until a queue hands it work instead of polling the queues, and
    // a timer in the path would be waited for instead of skipped.
    foundation::Clock::useSystem();
    settle();
  }

  // Switches to the camera at `position` as a user would, with the extension's switch.
  void useCamera(capture::AVCaptureDevicePosition position) {
    if (controller->videoDevice.load()->position() != position) {
      controller->myButtonChangeCamera->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
      controller->sessionQueue->sync([] {});
    }
    camera = controller->videoDevice.load();
    camera->waitForPicture(capture::AVCaptureSession::kFirstPictureSeconds);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Taps the shutter and runs the queues until the shot is in the conversation.
  void shoot() {
    std::size_t before = conversation->attachments().size();
    controller->myButtonScatta->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
    dispatch::MainLoop::runUntil([&] { return conversation->attachments().size() > before; }, 10);
  }
  // Returns once the camera in use has delivered a frame after the call.
  void waitForNewFrame() {
    for (auto seen = camera->frameCount(); camera->frameCount() == seen;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Lets the extension finish what follows an insertion (its compact request and layout).
  void settle() {
    dispatch::MainLoop::runFor(0.001);
    dispatch::MainLoop::runUntilIdle();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// A shot from the live camera, each of a frame no shot has used (the frame is waited for
// outside the measure): the case a user meets.
void BM_ShutterToAttachment_FreshFrame(benchmark::State& state) {
  auto& s = setup();
  foundation::LogCapture quiet;
  s.useCamera(capture::AVCaptureDevicePositionBack);
  s.settle();
  resetPeak();
  state.counters["rss_before_MB"] = statusMegabytes("VmRSS:");
  double total = 0;
  long shots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.waitForNewFrame();
    state.ResumeTiming();
    auto start = Clock::now();
    s.shoot();
    total += msSince(start);
    ++shots;
    state.PauseTiming();
    s.settle();
    state.ResumeTiming();
  }
  state.counters["path_peak_MB"] = statusMegabytes("VmHWM:");
  if (shots) means()["shutter to attachment, fresh frame"] = total / shots;
}

// The virtual camera: its photo again (RepeatedStill), or a new one made by a change of
// exposure before each shot (NewPicture).
void shutterToAttachment(benchmark::State& state, const std::string& name, bool newPicture) {
  auto& s = setup();
  foundation::LogCapture quiet;
  s.useCamera(capture::AVCaptureDevicePositionFront);
  s.settle();
  (void)s.camera->lockForConfiguration();
  resetPeak();
  state.counters["rss_before_MB"] = statusMegabytes("VmRSS:");
  double total = 0;
  long shots = 0;
  for (auto _ : state) {
    if (newPicture) {
      state.PauseTiming();
      s.camera->setExposureTargetBias(shots % 2 ? 0.0f : 0.05f, nullptr);
      state.ResumeTiming();
    }
    auto start = Clock::now();
    s.shoot();
    total += msSince(start);
    ++shots;
    state.PauseTiming();
    s.settle();
    state.ResumeTiming();
  }
  state.counters["path_peak_MB"] = statusMegabytes("VmHWM:");
  s.camera->setExposureTargetBias(0, nullptr);
  s.camera->unlockForConfiguration();
  if (shots) means()[name] = total / shots;
}

void BM_ShutterToAttachment_RepeatedStill(benchmark::State& state) {
  shutterToAttachment(state, "shutter to attachment, repeated still", false);
}
void BM_ShutterToAttachment_NewPicture(benchmark::State& state) {
  shutterToAttachment(state, "shutter to attachment, new picture", true);
}

// The peer: the composed picture encoded alone, with the call the shot's path makes.
void BM_EncodeComposedPictureOnly(benchmark::State& state) {
  auto& s = setup();
  foundation::LogCapture quiet;
  s.useCamera(capture::AVCaptureDevicePositionBack);
  s.settle();
  auto& canvas = s.controller->myViewBgImageConLogoDaSalvare;
  auto picture = s.controller->imageWithView(canvas);
  state.counters["width"] = picture->pixelWidth();
  state.counters["height"] = picture->pixelHeight();
  picture.reset();
  resetPeak();
  state.counters["rss_before_MB"] = statusMegabytes("VmRSS:");
  double total = 0;
  long runs = 0;
  for (auto _ : state) {
    // A picture just composed, as the shot's encode gets it (the last one let go first),
    // after a new frame of the live camera, as each shot is taken: the camera's streaming
    // thread meets both measures the same way.
    state.PauseTiming();
    s.waitForNewFrame();
    picture.reset();
    picture = s.controller->imageWithView(canvas);
    state.ResumeTiming();
    auto start = Clock::now();
    auto jpeg = imaging::encodeJPEG(*picture, 0.8);
    benchmark::DoNotOptimize(jpeg);
    total += msSince(start);
    ++runs;
  }
  state.counters["path_peak_MB"] = statusMegabytes("VmHWM:");
  if (runs) means()["encode alone"] = total / runs;
}

// Stages of the path, to see where its time goes.
void BM_StageStillToImage(benchmark::State& state) {
  auto& s = setup();
  auto photo = *s.camera->stillPhoto();
  auto data = std::make_shared<ui::DecodedImageData>(photo.jpeg, photo.decoded);
  for (auto _ : state) benchmark::DoNotOptimize(ui::imageWithData(data));
}
void BM_StageDecodeStillBytes(benchmark::State& state) {
  auto& s = setup();
  auto photo = *s.camera->stillPhoto();
  for (auto _ : state) benchmark::DoNotOptimize(imaging::decodeImageData(*photo.jpeg));
}
void BM_StageRenderCanvas(benchmark::State& state) {
  auto& s = setup();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.controller->imageWithView(s.controller->myViewBgImageConLogoDaSalvare));
}
void BM_StageWriteAndInsert(benchmark::State& state) {
  auto& s = setup();
  auto picture = s.controller->imageWithView(s.controller->myViewBgImageConLogoDaSalvare);
  auto jpeg = *imaging::encodeJPEG(*picture, 0.8);
  auto url = foundation::URL::fileURLWithPath(foundation::NSTemporaryDirectory() + "temp.jpg", false);
  for (auto _ : state) {
    (void)foundation::writeFileAtomically(url.path(), std::span<const std::uint8_t>(jpeg), 0600);
    s.conversation->insertAttachment(url, std::nullopt, nullptr);
  }
}

BENCHMARK(BM_ShutterToAttachment_FreshFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_EncodeComposedPictureOnly)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ShutterToAttachment_RepeatedStill)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ShutterToAttachment_NewPicture)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_StageStillToImage)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_StageDecodeStillBytes)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_StageRenderCanvas)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_StageWriteAndInsert)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::startImageLibrary() || !capture::start()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nprocess peak resident size over the whole run (set-up included): %.1f MB\n",
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  auto& m = means();
  if (auto encode = m.find("encode alone"); encode != m.end() && encode->second > 0) {
    std::printf("mean per shot over encoding alone (%.1f ms):\n", encode->second);
    for (const auto& [name, ms] : m)
      if (name != encode->first) std::printf("  %-40s %7.1f ms  %.2fx\n", name.c_str(), ms, ms / encode->second);
  }
  return 0;
}
