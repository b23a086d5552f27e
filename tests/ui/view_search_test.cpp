// Finding the control that sends an action, as the hosts do to tap or report a wired control.
#include <gtest/gtest.h>

#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/ViewSearch.h"

namespace {
using namespace ui;

TEST(ViewSearch, TheControlThatSendsAnActionOnTapOrChange) {
  // root: a panel holding a button wired to "press:" on touch down only and a slider wired to
  // "slide:" on value change, then a second panel holding two buttons wired to "shoot:" on
  // touch up inside (the first of them found, depth first).
  auto root = std::make_shared<UIView>();
  auto panel = std::make_shared<UIView>();
  auto pressed = std::make_shared<UIButton>();
  auto slider = std::make_shared<UISlider>();
  auto second = std::make_shared<UIView>();
  auto shutter = std::make_shared<UIButton>();
  auto otherShutter = std::make_shared<UIButton>();
  pressed->addTarget(
      "press:", [](const auto&) {}, UIControlEventTouchDown);
  slider->addTarget(
      "slide:", [](const auto&) {}, UIControlEventValueChanged);
  shutter->addTarget(
      "shoot:", [](const auto&) {}, UIControlEventTouchUpInside);
  otherShutter->addTarget(
      "shoot:", [](const auto&) {}, UIControlEventTouchUpInside);
  panel->addSubview(pressed);
  panel->addSubview(slider);
  second->addSubview(shutter);
  second->addSubview(otherShutter);
  root->addSubview(panel);
  root->addSubview(second);

  struct Case {
    const char* selector;
    std::shared_ptr<UIControl> found;
  };
  const Case cases[] = {
      {"shoot:", shutter},
      {"slide:", slider},
      {"press:", nullptr},  // touch down is neither a tap nor a change
      {"missing:", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    EXPECT_EQ(findControlWithAction(root, c.selector), c.found);
  }
  EXPECT_EQ(findControlWithAction(slider, "slide:"), slider) << "the root itself is searched";
  EXPECT_EQ(findControlWithAction(nullptr, "shoot:"), nullptr);
}

}  // namespace
