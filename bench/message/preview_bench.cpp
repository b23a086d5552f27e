// The camera's live picture in a conversation window, from a live 1280 x 720 source at 30
// frames a second (cut to a 540 x 720 portrait picture), in the extension shown expanded at
// 375 x 600 points on a scale-1 screen.
//
// BM_PreviewHostFrame does per new camera frame what velora-messages does: the camera's frame
// taken from the preview layer's session and wrapped as a GdkTexture over its own pixels (the
// rest of the view is drawn again only when something else changes; GTK's renderer then
// scales the texture into place, on the GPU with its GL renderer, which is not measured here).
// BM_PreviewWholeView is what the window did before: the whole view drawn and repacked into
// Cairo pixels for every frame.
// BM_PreviewConvertOnly is the peer: the same frame drawn alone into the preview's pixels
// (its preview layer rendered by itself). BM_PreviewLive runs the window's loop for a few
// seconds of real time (a tick every 1/60 s, a drawing when a new frame came) and reports the
// frames shown per second, the latency a drawing adds after its tick, and the process's CPU
// per shown frame (the test source's own generation of frames included, which a real camera
// does in hardware; draw_cpu_ms is the drawing thread's alone).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "MessagesViewController.h"
#include "capture/CameraFeed.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureSession.h"
#include "capture/Start.h"
#include "capture/VirtualCameras.h"
#include "common/ImageLibrary.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "gtk/Texture.h"
#include "messages/Extension.h"
#include "messages/Presenter.h"
#include "ui/Device.h"
#include "ui/Graphics.h"

namespace {

constexpr const char* kLiveSource =
    "videotestsrc is-live=true pattern=ball ! video/x-raw,width=1280,height=720,framerate=30/1";
constexpr double kScale = 1;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

struct Setup {
  std::filesystem::path dir;
  std::shared_ptr<MessagesViewController> controller;
  std::shared_ptr<messages::MSConversation> conversation;
  std::unique_ptr<messages::MessagesPresenter> presenter;
  std::shared_ptr<capture::AVCaptureDevice> camera;
  std::vector<std::uint32_t> window;  // the window's Cairo pixels

  Setup() {
    char pattern[] = "/tmp/preview-bench-XXXXXX";
    dir = mkdtemp(pattern);
    foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(MESSAGE_BUNDLE_DIR));
    dispatch::MainLoop::bindToCurrentThread();
    ui::UIScreen::mainScreen().setScale(kScale);
    std::string problem;
    auto live = capture::parseVirtualCamera(std::string("back=gst:") + kLiveSource, problem);
    if (!live) std::abort();
    capture::setVirtualCameras({*live});
    std::atomic<bool> answered{false};
    capture::AVCaptureDevice::requestAccessForMediaType(capture::AVMediaTypeVideo, [&](bool) { answered = true; });
    while (!answered) std::this_thread::yield();
    registerMessageExtensionClasses();
    auto made = messages::makePrincipalViewController();
    if (!made) std::abort();
    controller = std::dynamic_pointer_cast<MessagesViewController>(*made);
    conversation = std::make_shared<messages::MSConversation>(dir / "conversation");
    presenter = std::make_unique<messages::MessagesPresenter>(*made, conversation);
    presenter->setSize(messages::MSMessagesAppPresentationStyleExpanded, ui::CGSize{375, 600});
    presenter->present(messages::MSMessagesAppPresentationStyleExpanded);
    dispatch::MainLoop::runUntilIdle();
    camera = controller->videoDevice.load();
    camera->waitForPicture(capture::AVCaptureSession::kFirstPictureSeconds);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void waitForNewFrame(std::uint64_t& seen) {
    while (capture::picturesDelivered() == seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    seen = capture::picturesDelivered();
  }

  // What the window does for a new frame: the frame as a texture over its own pixels.
  void drawAsTheWindowDoes() {
    imaging::Image frame = controller->previewLayer->session()->previewFrame();
    auto texture = velora_gtk::textureOf(*frame);
    benchmark::DoNotOptimize(texture.get());
  }

  // What the window did for a frame before: the whole view drawn, then repacked for Cairo.
  void drawWholeView() {
    auto image = presenter->snapshot(kScale);
    const int w = image->pixelWidth(), h = image->pixelHeight();
    window.resize(static_cast<std::size_t>(w) * h);
    const std::uint8_t* src = image->pixels()->bytes.data();
    for (std::size_t i = 0; i < window.size(); ++i, src += 4)
      window[i] = (std::uint32_t(src[3]) << 24) | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
    benchmark::DoNotOptimize(window.data());
  }

  // The peer: the current frame drawn alone into the preview's pixels.
  void convertOnly() {
    auto layer = controller->previewLayer;
    ui::CGRect b = layer->bounds();
    ui::UIGraphicsBeginImageContextWithOptions(ui::CGSize{b.width, b.height}, true, kScale);
    if (ui::CGContext* context = ui::UIGraphicsGetCurrentContext()) layer->renderInContext(*context);
    auto image = ui::UIGraphicsGetImageFromCurrentImageContext();
    ui::UIGraphicsEndImageContext();
    benchmark::DoNotOptimize(image);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The drawing thread's CPU for `work` on each new camera frame (the wait for it untimed),
// kept under `label` for the summary.
void perNewFrame(benchmark::State& state, void (Setup::*work)(), const char* label) {
  auto& s = setup();
  foundation::LogCapture quiet;
  std::uint64_t seen = capture::picturesDelivered();
  double cpu = 0;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.waitForNewFrame(seen);
    state.ResumeTiming();
    double start = threadCpuMs();
    (s.*work)();
    cpu += threadCpuMs() - start;
    ++frames;
  }
  if (frames) means()[label] = cpu / frames;
}

void BM_PreviewHostFrame(benchmark::State& state) {
  perNewFrame(state, &Setup::drawAsTheWindowDoes, "host frame (the frame as a texture)");
}

void BM_PreviewWholeView(benchmark::State& state) {
  perNewFrame(state, &Setup::drawWholeView, "whole view drawn and repacked");
}

void BM_PreviewConvertOnly(benchmark::State& state) {
  perNewFrame(state, &Setup::convertOnly, "frame converted alone");
}

void BM_PreviewLive(benchmark::State& state) {
  auto& s = setup();
  foundation::LogCapture quiet;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    std::uint64_t seen = capture::picturesDelivered();
    long shown = 0;
    double drawCpu = 0, latency = 0;
    double cpuStart = processCpuMs();
    auto start = Clock::now(), next = start;
    const auto tick = std::chrono::microseconds(16'667);
    while (Clock::now() - start < std::chrono::seconds(3)) {
      std::this_thread::sleep_until(next);
      next += tick;
      dispatch::MainLoop::runUntilIdle();
      if (capture::picturesDelivered() == seen) continue;
      seen = capture::picturesDelivered();
      auto drawStart = Clock::now();
      double cpu = threadCpuMs();
      s.drawAsTheWindowDoes();
      drawCpu += threadCpuMs() - cpu;
      latency += std::chrono::duration<double, std::milli>(Clock::now() - drawStart).count();
      ++shown;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["shown_fps"] = shown / seconds;
    state.counters["draw_ms_after_tick"] = shown ? latency / shown : 0;
    state.counters["draw_cpu_ms"] = shown ? drawCpu / shown : 0;
    state.counters["process_cpu_ms_per_frame"] = shown ? (processCpuMs() - cpuStart) / shown : 0;
  }
}

BENCHMARK(BM_PreviewHostFrame)->Unit(benchmark::kMillisecond)->Iterations(90)->UseRealTime();
BENCHMARK(BM_PreviewWholeView)->Unit(benchmark::kMillisecond)->Iterations(90)->UseRealTime();
BENCHMARK(BM_PreviewConvertOnly)->Unit(benchmark::kMillisecond)->Iterations(90)->UseRealTime();
BENCHMARK(BM_PreviewLive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!bench::startImageLibrary() || !capture::start()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = means();
  auto peer = m.find("frame converted alone");
  auto host = m.find("host frame (the frame as a texture)");
  if (peer != m.end() && host != m.end() && peer->second > 0)
    std::printf("\nCPU per new frame: the window's %.2f ms over converting alone %.2f ms: %.2fx\n", host->second,
                peer->second, host->second / peer->second);
  return 0;
}
