// The host side: the life cycle a presenter drives, style requests, and loading the real
// extension module through its entry point.
#include "messages/Presenter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/ExtensionModule.h"
#include "messages/Extension.h"

namespace {
using namespace messages;

// Records each callback as a short string in arrival order, so a test can check a whole sequence
// with one vector comparison. The overrides only record and forward nothing to the base class.
struct Recorder : MSMessagesAppViewController {
  std::vector<std::string> calls;
  void viewDidLoad() override { calls.push_back("load"); }
  void willBecomeActiveWithConversation(const std::shared_ptr<MSConversation>&) override {
    calls.push_back("willBecomeActive");
  }
  void didBecomeActiveWithConversation(const std::shared_ptr<MSConversation>&) override {
    calls.push_back("didBecomeActive");
  }
  // The size is read from the frame during the callback, so the entry shows which frame was
  // already in place when the view was about to appear.
  void viewWillAppear(bool) override { calls.push_back("willAppear " + size()); }
  void viewDidAppear(bool) override { calls.push_back("didAppear"); }
  void viewWillLayoutSubviews() override { calls.push_back("layout"); }
  void willTransitionToPresentationStyle(MSMessagesAppPresentationStyle s) override {
    calls.push_back("willTransition " + std::to_string(s));
  }
  void didTransitionToPresentationStyle(MSMessagesAppPresentationStyle s) override {
    calls.push_back("didTransition " + std::to_string(s) + " " + size());
  }
  void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
  void willResignActiveWithConversation(const std::shared_ptr<MSConversation>&) override {
    calls.push_back("willResign");
  }
  std::string size() {
    auto f = view()->frame();
    return std::to_string(int(f.width)) + "x" + std::to_string(int(f.height));
  }
};

class Presenter : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/presenter-test-XXXXXX";
    dir = mkdtemp(pattern);
    // With the test's own thread as the main loop, queued work waits until the test calls
    // runUntilIdle.
    dispatch::MainLoop::bindToCurrentThread();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(Presenter, DrivesTheLifeCycleAndAnswersStyleRequestsOnTheMainQueue) {
  auto controller = std::make_shared<Recorder>();
  auto conversation = std::make_shared<MSConversation>(dir);
  MessagesPresenter presenter(controller, conversation);
  // Both sizes are given before present: the expanded one is expected in willAppear, the compact
  // one only after the later transition.
  presenter.setSize(MSMessagesAppPresentationStyleExpanded, ui::CGSize{375, 600});
  presenter.setSize(MSMessagesAppPresentationStyleCompact, ui::CGSize{375, 250});
  presenter.present(MSMessagesAppPresentationStyleExpanded);
  EXPECT_EQ(controller->activeConversation(), conversation);
  EXPECT_EQ(controller->calls, (std::vector<std::string>{"load", "willBecomeActive", "willAppear 375x600", "layout",
                                                         "didAppear", "didBecomeActive"}));
  controller->calls.clear();
  controller->requestPresentationStyle(MSMessagesAppPresentationStyleCompact);
  EXPECT_TRUE(controller->calls.empty());  // not at once: on the main queue
  dispatch::MainLoop::runUntilIdle();
  // The frame is already 375x250 when didTransition arrives, and the layout pass falls between the
  // two transition callbacks.
  EXPECT_EQ(controller->calls, (std::vector<std::string>{"willTransition 0", "layout", "didTransition 0 375x250"}));
  EXPECT_EQ(controller->presentationStyle(), MSMessagesAppPresentationStyleCompact);
  controller->calls.clear();
  controller->requestPresentationStyle(MSMessagesAppPresentationStyleCompact);  // already compact
  dispatch::MainLoop::runUntilIdle();
  EXPECT_TRUE(controller->calls.empty());
  // The queue is not drained after dismiss, so both callbacks must arrive within the call,
  // resigning first.
  presenter.dismiss();
  EXPECT_EQ(controller->calls, (std::vector<std::string>{"willResign", "willDisappear"}));
}

TEST_F(Presenter, LoadsTheExtensionModuleThroughItsEntryPoint) {
  // A file that cannot be loaded gives an error result whose message names the file.
  auto missing = foundation::loadExtensionModule(dir / "nothing.so");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("nothing.so"), std::string::npos);

  // Checked separately so that a module absent from the build is not mistaken for one that fails
  // to load.
  ASSERT_TRUE(std::filesystem::exists(MESSAGE_MODULE)) << MESSAGE_MODULE;
  auto loaded = foundation::loadExtensionModule(MESSAGE_MODULE);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(foundation::Bundle::main()->name(), "Velora-Camera-Message");
  auto principal = registeredPrincipalClass();
  // The ASSERT stops the test here, because the next line dereferences the result.
  ASSERT_TRUE(principal);
  EXPECT_EQ(principal->name, "MessagesViewController");
  auto controller = makePrincipalViewController();
  ASSERT_TRUE(controller.ok()) << controller.error().message;
  EXPECT_EQ((*controller)->className(), "MessagesViewController");
  // Must be asked before view() is called, because view() loads the view on first use and the
  // answer would then be true.
  EXPECT_FALSE((*controller)->isViewLoaded());
  EXPECT_FALSE((*controller)->view()->subviews().empty());  // made from the interface definition
}

}  // namespace
