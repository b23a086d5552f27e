// Frames, transforms and autoresizing of views.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/View.h"

namespace {
using namespace ui;

// Sets one geometric property of a view and reads back the others, which follow from it: frame
// from bounds, centre and transform, and a child's frame from its mask when the parent is resized.
// The last test checks that subviews and sublayers change together. Rectangles are compared within
// 1e-9, because a turn by pi / 2 and divisions by 90 leave rounding errors.
void expectRect(const CGRect& r, const CGRect& e) {
  EXPECT_NEAR(r.x, e.x, 1e-9);
  EXPECT_NEAR(r.y, e.y, 1e-9);
  EXPECT_NEAR(r.width, e.width, 1e-9);
  EXPECT_NEAR(r.height, e.height, 1e-9);
}

TEST(ViewGeometry, FrameBoundsAndCentreAgree) {
  auto v = std::make_shared<UIView>();
  v->setFrame(CGRect{10, 20, 100, 50});
  expectRect(v->bounds(), CGRect{0, 0, 100, 50});
  // The centre is the origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_EQ(v->center(), (CGPoint{60, 45}));
  v->setCenter(CGPoint{0, 0});
  expectRect(v->frame(), CGRect{-50, -25, 100, 50});
}

TEST(ViewGeometry, QuarterTurnSwapsTheFrameAndSettingItSolvesForTheBounds) {
  auto v = std::make_shared<UIView>();
  v->setFrame(CGRect{0, 0, 240, 44});
  v->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
  // The frame is the box around the turned bounds, about the same centre.
  expectRect(v->frame(), CGRect{120 - 22, 22 - 120, 44, 240});
  // The transform stays in place, so a box 44 wide and 300 high needs bounds 300 wide and 44 high.
  v->setFrame(CGRect{0, 0, 44, 300});
  expectRect(v->bounds(), CGRect{0, 0, 300, 44});
  expectRect(v->frame(), CGRect{0, 0, 44, 300});
  EXPECT_EQ(v->center(), (CGPoint{22, 150}));
}

TEST(ViewGeometry, AutoresizingFollowsTheSuperviewSize) {
  struct Case {
    UIViewAutoresizing mask;
    CGRect expected;  // child frame after the parent goes from 100 x 100 to 200 x 150
  };
  // The parent grows by 100 across and 50 down, and the flexible parts share that in proportion to
  // their size. Equal side margins of 10 take 50 each, so x becomes 60; a top margin of 10 and a
  // height of 80 take 10/90 and 80/90 of the 50.
  const Case cases[] = {
      {UIViewAutoresizingNone, {10, 10, 80, 80}},
      {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight, {10, 10, 180, 130}},
      {UIViewAutoresizingFlexibleLeftMargin, {110, 10, 80, 80}},
      {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin, {60, 10, 80, 80}},
      {UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleHeight,
       {10, 10 + 50 * 10.0 / 90, 80, 80 + 50 * 80.0 / 90}},
  };
  for (const auto& c : cases) {
    auto parent = std::make_shared<UIView>();
    parent->setFrame(CGRect{0, 0, 100, 100});
    auto child = std::make_shared<UIView>();
    child->setFrame(CGRect{10, 10, 80, 80});
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    // Resizing the parent is what triggers the child's layout, so the mask and the parent link
    // must be in place first.
    parent->setFrame(CGRect{0, 0, 200, 150});
    expectRect(child->frame(), c.expected);
  }
}

TEST(ViewTree, SubviewsAndLayersStayInStep) {
  auto parent = std::make_shared<UIView>();
  auto a = std::make_shared<UIView>(), b = std::make_shared<UIView>();
  parent->addSubview(a);
  parent->addSubview(b);
  ASSERT_EQ(parent->layer()->sublayers().size(), 2u);
  // The last subview is the front one; a was added first, so it has to move in both lists.
  parent->bringSubviewToFront(a);
  EXPECT_EQ(parent->subviews().back(), a);
  EXPECT_EQ(parent->layer()->sublayers().back(), a->layer());
  a->removeFromSuperview();
  EXPECT_EQ(parent->subviews().size(), 1u);
  EXPECT_EQ(parent->layer()->sublayers().size(), 1u);
  EXPECT_FALSE(a->superview());
  // Moving a view to another parent takes it out of the first.
  auto other = std::make_shared<UIView>();
  other->addSubview(b);
  EXPECT_TRUE(parent->subviews().empty());
  EXPECT_EQ(b->superview(), other);
}

}  // namespace
