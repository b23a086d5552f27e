// Pointer input on a view tree: which view a touch reaches, taps on controls, a rotated
// slider dragged, a table dragged, wheeled and tapped.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TableView.h"
#include "ui/TouchTracker.h"

namespace {
using namespace ui;

struct Rows : UITableViewDataSource, UITableViewDelegate {
  std::vector<long> selected;
  long tableViewNumberOfRowsInSection(UITableView&, long) override { return 10; }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& t, NSIndexPath) override {
    return t.dequeueReusableCellWithIdentifier("cell");
  }
  double tableViewHeightForRowAtIndexPath(UITableView&, NSIndexPath) override { return 50; }
  double tableViewHeightForHeaderInSection(UITableView&, long) override { return 0; }
  double tableViewHeightForFooterInSection(UITableView&, long) override { return 0; }
  void tableViewDidSelectRowAtIndexPath(UITableView&, NSIndexPath ip) override { selected.push_back(ip.row); }
};

// A 400 x 400 root: a button (10, 10, 100, 40) with a plain view half over it, a panel
// (300, 100, 200, 40) turned a quarter counter-clockwise holding a slider over its whole
// width, and a table of ten 50-point rows at (0, 200, 100, 150).
class Touches : public ::testing::Test {
 protected:
  void SetUp() override {
    root->setFrame(CGRect{0, 0, 400, 400});
    button->setFrame(CGRect{10, 10, 100, 40});
    button->addTarget(
        "tap:", [this](const auto&) { ++taps; }, UIControlEventTouchUpInside);
    root->addSubview(button);
    cover->setFrame(CGRect{60, 10, 50, 40});
    root->addSubview(cover);
    panel->setFrame(CGRect{300, 100, 200, 40});
    panel->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    root->addSubview(panel);
    slider->setFrame(CGRect{0, 0, 200, 40});
    slider->setMinimumValue(-2);
    slider->setMaximumValue(2);
    slider->setValue(0);
    slider->addTarget(
        "slide:", [this](const auto&) { ++changes; }, UIControlEventValueChanged);
    panel->addSubview(slider);
    table->setFrame(CGRect{0, 200, 100, 150});
    table->registerPrototype("cell", [] { return std::make_shared<UITableViewCell>(); });
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    root->addSubview(table);
  }
  void tap(CGPoint p) {
    touches.touchBegan(p);
    touches.touchEnded(p);
  }

  std::shared_ptr<UIView> root = std::make_shared<UIView>();
  std::shared_ptr<UIButton> button = std::make_shared<UIButton>();
  std::shared_ptr<UIView> cover = std::make_shared<UIView>();
  std::shared_ptr<UIView> panel = std::make_shared<UIView>();
  std::shared_ptr<UISlider> slider = std::make_shared<UISlider>();
  std::shared_ptr<UITableView> table = std::make_shared<UITableView>();
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  TouchTracker touches{root};
  int taps = 0, changes = 0;
};

TEST_F(Touches, ATapReachesTheTopmostViewAFingerCanReach) {
  tap(CGPoint{20, 20});
  EXPECT_EQ(taps, 1);
  tap(CGPoint{80, 20});  // on the cover
  EXPECT_EQ(taps, 1);
  cover->setUserInteractionEnabled(false);
  tap(CGPoint{80, 20});
  EXPECT_EQ(taps, 2);
  for (auto hide : {+[](UIView& v) { v.setHidden(true); }, +[](UIView& v) { v.setAlpha(0); }}) {
    UIView& b = *button;
    hide(b);
    tap(CGPoint{20, 20});
    EXPECT_EQ(taps, 2);
    b.setHidden(false);
    b.setAlpha(1);
  }
  // A label or an image over it lets the touch through, as on the platform.
  for (std::shared_ptr<UIView> over : {std::shared_ptr<UIView>(std::make_shared<UILabel>()),
                                       std::shared_ptr<UIView>(std::make_shared<UIImageView>())}) {
    over->setFrame(CGRect{10, 10, 30, 30});
    root->addSubview(over);
    tap(CGPoint{20, 20});
    over->removeFromSuperview();
  }
  EXPECT_EQ(taps, 4);
  // Ending outside the button is no tap.
  touches.touchBegan(CGPoint{20, 20});
  touches.touchEnded(CGPoint{200, 20});
  EXPECT_EQ(taps, 4);
  EXPECT_EQ(TouchTracker::hitTest(root, CGPoint{5, 5}), root);
  EXPECT_FALSE(TouchTracker::hitTest(root, CGPoint{450, 5}));
}

TEST_F(Touches, ARotatedSliderFollowsTheFingerUpItsTrack) {
  // Turned counter-clockwise, the panel stands at (380, 20, 40, 200) and its track runs
  // upwards: the minimum end is at the bottom.
  CGRect frame = panel->frame();
  ASSERT_NEAR(frame.height, 200, 1e-9);
  double x = frame.x + frame.width / 2 - 5;  // inside the root (which ends at 400)
  touches.touchBegan(CGPoint{x, frame.y + frame.height - 1});
  EXPECT_FLOAT_EQ(slider->value(), -2);
  touches.touchMoved(CGPoint{x, frame.y + frame.height / 2});
  EXPECT_NEAR(slider->value(), 0, 1e-4);
  touches.touchMoved(CGPoint{x, frame.y - 50});  // past the end: the maximum
  EXPECT_FLOAT_EQ(slider->value(), 2);
  touches.touchEnded(CGPoint{x, frame.y - 50});
  EXPECT_EQ(changes, 3);
}

TEST_F(Touches, ATableScrollsWithDragsAndTheWheelAndATapSelectsTheRowUnderIt) {
  tap(CGPoint{50, 200 + 75});  // row 1
  ASSERT_EQ(rows->selected, std::vector<long>{1});
  // A drag of 100 points up scrolls by 100; it selects nothing.
  touches.touchBegan(CGPoint{50, 340});
  touches.touchMoved(CGPoint{50, 300});
  touches.touchMoved(CGPoint{50, 240});
  touches.touchEnded(CGPoint{50, 240});
  EXPECT_EQ(table->contentOffset().y, 100);
  EXPECT_EQ(rows->selected.size(), 1u);
  tap(CGPoint{50, 205});  // now row 2 is at the top
  EXPECT_EQ(rows->selected.back(), 2);
  touches.scroll(CGPoint{50, 250}, 0, 1000);  // no further than the last row
  EXPECT_EQ(table->contentOffset().y, 500 - 150);
  touches.scroll(CGPoint{50, 250}, 0, -1000);
  EXPECT_EQ(table->contentOffset().y, 0);
  touches.scroll(CGPoint{200, 250}, 0, 100);  // not over the table
  EXPECT_EQ(table->contentOffset().y, 0);
}

}  // namespace
