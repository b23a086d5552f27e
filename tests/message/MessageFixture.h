#pragma once
// A message extension on a small fixture bundle (the real interface definition; sticker
// 1.png solid red, 2.png solid green, the rest missing), virtual cameras fed from a solid
// blue picture, a conversation folder in a temporary directory and a set clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "MessagesViewController.h"
#include "TableViewCell.h"
#include "capture/CameraPermission.h"
#include "capture/CaptureDevice.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Bundle.h"
#include "foundation/Clock.h"
#include "foundation/Locale.h"
#include "foundation/Log.h"
#include "foundation/TemporaryDirectory.h"
#include "foundation/URL.h"
#include "imaging/Codecs.h"
#include "messages/Extension.h"
#include "messages/Presenter.h"
#include "ui/Device.h"

namespace messagetest {

struct RGB {
  std::uint8_t r, g, b;
};

inline imaging::Image solid(int w, int h, RGB c) {
  auto px = std::make_shared<imaging::PixelBuffer>(w, h);
  for (std::size_t i = 0; i < px->bytes.size(); i += 4) {
    px->bytes[i] = c.r;
    px->bytes[i + 1] = c.g;
    px->bytes[i + 2] = c.b;
    px->bytes[i + 3] = 255;
  }
  return imaging::UIImage::withPixels(px, 1);
}

inline void writePNG(const std::filesystem::path& file, const imaging::Image& image) {
  auto png = imaging::encodePNG(*image);
  ASSERT_TRUE(png.ok());
  ASSERT_TRUE(foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*png)).ok());
}

// The colour at (x, y) of an image; REQUIRES: inside it.
inline RGB at(const imaging::UIImage& image, int x, int y) {
  const std::uint8_t* p = image.pixels()->row(y) + x * 4;
  return RGB{p[0], p[1], p[2]};
}

inline bool near(RGB a, RGB b, int tolerance = 24) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr RGB kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/message-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    auto bundle = dir_ / "Velora-Camera-Message.bundle";
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(MESSAGE_INTERFACE_JSON, bundle / "MainInterface.json");
    writePNG(bundle / "1.png", solid(40, 40, kRed));
    writePNG(bundle / "2.png", solid(40, 40, kGreen));
    writePNG(dir_ / "blue.png", solid(300, 400, kBlue));
    foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(bundle));

    foundation::Clock::set(foundation::Date{1766061000});
    dispatch::MainLoop::bindToCurrentThread();
    foundation::Locale::setPreferredLanguages({"en-US"});
    ui::UIDevice::currentDevice().setModel("iPhone");
    ui::UIScreen::mainScreen().setScale(3);
    ui::UIApplication::sharedApplication().setStatusBarOrientation(1);
    capture::resetPermissionAnswers();
    capture::setPermissionPrompt([](const std::string&) { return true; });
    // The person allowed the camera before (a refused camera shows and takes nothing).
    std::atomic<bool> answered{false};
    capture::AVCaptureDevice::requestAccessForMediaType(capture::AVMediaTypeVideo, [&](bool) { answered = true; });
    while (!answered) std::this_thread::yield();
    setCameras({back()});
    registerMessageExtensionClasses();
  }

  void TearDown() override {
    presenter_.reset();
    controller_.reset();
    dispatch::MainLoop::runUntilIdle();
    foundation::Clock::useSystem();
    foundation::Locale::resetPreferredLanguages();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  capture::VirtualCameraSpec back() const {
    capture::VirtualCameraSpec spec;
    spec.position = capture::AVCaptureDevicePositionBack;
    spec.imageFile = dir_ / "blue.png";
    return spec;
  }
  capture::VirtualCameraSpec camera(capture::AVCaptureDevicePosition position) const {
    auto spec = back();
    spec.position = position;
    return spec;
  }
  void setCameras(std::vector<capture::VirtualCameraSpec> cameras) { capture::setVirtualCameras(std::move(cameras)); }

  // The controller, made from the interface definition and not yet shown.
  MessagesViewController& make() {
    auto made = messages::makePrincipalViewController();
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().message);
    controller_ = std::dynamic_pointer_cast<MessagesViewController>(*made);
    conversation_ = std::make_shared<messages::MSConversation>(dir_ / "conversation");
    presenter_ = std::make_unique<messages::MessagesPresenter>(*made, conversation_);
    return *controller_;
  }

  // Shown in `style` at `size`.
  MessagesViewController& show(messages::MSMessagesAppPresentationStyle style, ui::CGSize size) {
    if (!controller_) make();
    presenter_->setSize(style, size);
    presenter_->present(style);
    dispatch::MainLoop::runUntilIdle();
    return *controller_;
  }
  MessagesViewController& showExpanded(double w, double h) {
    return show(messages::MSMessagesAppPresentationStyleExpanded, ui::CGSize{w, h});
  }
  MessagesViewController& showCompact(double w, double h) {
    return show(messages::MSMessagesAppPresentationStyleCompact, ui::CGSize{w, h});
  }

  // Runs the queues until the session queue, the frameworks and the main queue are idle
  // (the set clock moves on by a millisecond for it).
  void settle() {
    dispatch::MainLoop::runFor(0.001);
    dispatch::MainLoop::runUntilIdle();
  }

  // Taps the shutter and waits (clock time) for the extension's compact request that ends a
  // shot that reached the conversation.
  void shoot() {
    std::size_t requests = controller_->requestedPresentationStyles().size();
    controller_->myButtonScatta->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
    dispatch::MainLoop::runUntil([&] { return controller_->requestedPresentationStyles().size() > requests; }, 5);
    settle();
  }

  std::filesystem::path dir_;
  std::shared_ptr<MessagesViewController> controller_;
  std::shared_ptr<messages::MSConversation> conversation_;
  std::unique_ptr<messages::MessagesPresenter> presenter_;
};

}  // namespace messagetest
