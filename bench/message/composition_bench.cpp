// From the shutter's capture handler to the attachment in the conversation, for a 375-point
// view at scale 3 (a 2250 x 3000 JPEG), beside encoding that picture alone with the same
// encoder at quality 0.8. Peak resident memory is reported as counters in MB: the process's
// (ru_maxrss), the set-up's (which includes the virtual camera decoding its photo once) and
// the path's own (VmHWM from the end of the set-up).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MessagesViewController.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/URL.h"
#include "imaging/Codecs.h"
#include "messages/Extension.h"
#include "messages/Presenter.h"
#include "ui/Device.h"

namespace {

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The peak resident size since the last resetPeak() (VmHWM), in MB; 0 when unknown.
double peakSinceResetMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
// Starts a new peak at the current resident size (Linux: "5" to clear_refs).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// An extension shown expanded at 375 x 600 on a phone, with a sticker chosen, and one still
// of its camera as the capture handler receives it.
struct Setup {
  std::filesystem::path dir;
  std::shared_ptr<MessagesViewController> controller;
  std::shared_ptr<messages::MSConversation> conversation;
  std::unique_ptr<messages::MessagesPresenter> presenter;
  std::vector<std::uint8_t> still;

  Setup() {
    char pattern[] = "/tmp/message-bench-XXXXXX";
    dir = mkdtemp(pattern);
    foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(MESSAGE_BUNDLE_DIR));
    foundation::Clock::set(foundation::Date{1766061000});
    dispatch::MainLoop::bindToCurrentThread();
    ui::UIDevice::currentDevice().setModel("iPhone");
    ui::UIScreen::mainScreen().setScale(3);
    capture::VirtualCameraSpec back;
    const char* photo = std::getenv("VELORA_BENCH_PHOTO");
    if (photo && *photo) back.imageFile = photo;
    capture::setVirtualCameras({back});
    registerMessageExtensionClasses();
    auto made = messages::makePrincipalViewController();
    if (!made) {
      foundation::Log::diagnostic(made.error().message);
      std::abort();
    }
    controller = std::dynamic_pointer_cast<MessagesViewController>(*made);
    conversation = std::make_shared<messages::MSConversation>(dir / "conversation");
    presenter = std::make_unique<messages::MessagesPresenter>(*made, conversation);
    presenter->setSize(messages::MSMessagesAppPresentationStyleExpanded, ui::CGSize{375, 600});
    presenter->present(messages::MSMessagesAppPresentationStyleExpanded);
    controller->myTableView->tapRowAtIndexPath({0, 5});
    auto device = capture::AVCaptureDevice::devicesWithMediaType(capture::AVMediaTypeVideo).front();
    still = *imaging::encodeJPEG(*device->stillFrame(), 0.92);
    setupPeak = peakMegabytes();
  }
  double setupPeak = 0;
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// What the capture handler and the main thread do with one still: decode, compose, encode,
// write "temp.jpg" and copy it into the conversation.
void BM_HandlerToAttachment(benchmark::State& state) {
  auto& s = setup();
  foundation::LogCapture quiet;
  resetPeak();
  for (auto _ : state) {
    auto decoded = imaging::decodeImageData(s.still);
    s.controller->metodoImpostaViewDaSalavre(*decoded);
    benchmark::DoNotOptimize(s.conversation->attachments().size());
  }
  dispatch::MainLoop::runFor(0.001);
  dispatch::MainLoop::runUntilIdle();
  state.counters["peak_MB"] = peakMegabytes();
  state.counters["setup_peak_MB"] = s.setupPeak;
  state.counters["path_peak_MB"] = peakSinceResetMegabytes();
}

// Encoding the composed picture alone, at the same quality with the same encoder.
void BM_EncodeComposedPictureOnly(benchmark::State& state) {
  auto& s = setup();
  foundation::LogCapture quiet;
  auto picture = s.controller->imageWithView(s.controller->myViewBgImageConLogoDaSalvare);
  state.counters["width"] = picture->pixelWidth();
  state.counters["height"] = picture->pixelHeight();
  for (auto _ : state) {
    auto jpeg = imaging::encodeJPEG(*picture, 0.8);
    benchmark::DoNotOptimize(jpeg);
  }
  state.counters["peak_MB"] = peakMegabytes();
}

// The stages of the path, to see where its time goes.
void BM_StageDecodeStill(benchmark::State& state) {
  auto& s = setup();
  for (auto _ : state) benchmark::DoNotOptimize(imaging::decodeImageData(s.still));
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
  auto url = foundation::URL::fileURLWithPath(s.dir / "temp.jpg", false);
  for (auto _ : state) {
    (void)foundation::writeFileAtomically(url.path(), std::span<const std::uint8_t>(jpeg), 0600);
    s.conversation->insertAttachment(url, std::nullopt, nullptr);
  }
}

BENCHMARK(BM_StageDecodeStill)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_StageRenderCanvas)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_StageWriteAndInsert)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_EncodeComposedPictureOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HandlerToAttachment)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
