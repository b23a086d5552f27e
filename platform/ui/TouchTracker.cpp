/*
 * Turns single-pointer input into slider moves, table scrolling, row taps and control actions.
 * touchBegan hit-tests from the root and stores in touch_ the slider, table or control that will
 * own the touch; touchMoved and touchEnded work from that record and do nothing without one, so a
 * touch keeps its target even after leaving it. Points arrive in root coordinates and are
 * converted down the superview chain before they are compared with a view's geometry. Wheel
 * scrolling bypasses touch_ and finds its table anew on each call.
 */
#include "ui/TouchTracker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/Control.h"
#include "ui/Slider.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace ui {
namespace {

bool reachable(const UIView& view) {
  return !view.isHidden() && view.alpha() >= 0.01 && view.isUserInteractionEnabled();
}

// The right and bottom edges are outside: with x 0 and width 100, 99.9 is inside and 100 is not,
// so views that share an edge never both match.
bool inside(const UIView& view, CGPoint p) {
  CGRect b = view.bounds();
  return p.x >= b.x && p.y >= b.y && p.x < b.x + b.width && p.y < b.y + b.height;
}

// `p` of the superview's bounds coordinates in `view`'s: undo the position, the transform
// about the centre, then add the bounds' origin and centre.
CGPoint fromSuperview(CGPoint p, const UIView& view) {
  const CGAffineTransform t = view.transform();
  const CGPoint c = view.center();
  double x = p.x - c.x - t.tx, y = p.y - c.y - t.ty;
  double det = t.a * t.d - t.b * t.c;
  // A transform scaled to zero has no inverse; the point then keeps only the translation, which
  // avoids a division by zero.
  if (std::abs(det) > 1e-12) {
    double ix = (t.d * x - t.c * y) / det;
    double iy = (-t.b * x + t.a * y) / det;
    x = ix;
    y = iy;
  }
  CGRect b = view.bounds();
  return CGPoint{x + b.x + b.width / 2, y + b.y + b.height / 2};
}

// `p` of `view`'s bounds coordinates in its superview's.
CGPoint toSuperview(CGPoint p, const UIView& view) {
  const CGAffineTransform t = view.transform();
  const CGPoint c = view.center();
  CGRect b = view.bounds();
  double x = p.x - b.x - b.width / 2, y = p.y - b.y - b.height / 2;
  return CGPoint{c.x + t.tx + t.a * x + t.c * y, c.y + t.ty + t.b * x + t.d * y};
}

std::shared_ptr<UIView> hit(const std::shared_ptr<UIView>& view, CGPoint p) {
  if (!reachable(*view) || !inside(*view, p)) return nullptr;
  const auto& subviews = view->subviews();
  // Later subviews lie on top, so the search runs backwards. A subview's part outside its parent
  // is never hit, because the parent's own test fails first.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (auto found = hit(*it, fromSuperview(p, **it))) return found;
  return view;
}

// Starts at the view itself and climbs, so a touch on a view inside a slider still finds the
// slider.
template <class T>
std::shared_ptr<T> nearest(std::shared_ptr<UIView> view) {
  for (; view; view = view->superview())
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
  return nullptr;
}
}  // namespace

std::shared_ptr<UIView> TouchTracker::hitTest(const std::shared_ptr<UIView>& root, CGPoint point) {
  // The root's own coordinates are those of its bounds.
  return root ? hit(root, point) : nullptr;
}

CGPoint TouchTracker::convertFromRoot(CGPoint point, const UIView& view) {
  std::vector<const UIView*> chain;
  for (const UIView* v = &view; v; v = v->superview().get()) chain.push_back(v);
  // chain.back() is the root, whose coordinates `point` is in already.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) point = fromSuperview(point, **it);
  return point;
}

CGPoint TouchTracker::convertToRoot(CGPoint point, const UIView& view) {
  for (const UIView* v = &view; v->superview(); v = v->superview().get()) point = toSuperview(point, *v);
  return point;
}

void TouchTracker::touchBegan(CGPoint point) {
  // A new touch replaces one that never ended, even when it hits nothing.
  touch_.reset();
  auto view = hitTest(root_, point);
  if (!view) return;
  Touch touch;
  touch.start = point;
  touch.slider = nearest<UISlider>(view);
  // A slider wins over a table around it: the table stays null, so moving the thumb cannot scroll
  // the table.
  if (!touch.slider) {
    touch.table = nearest<UITableView>(view);
    if (touch.table) touch.tableOffset = touch.table->contentOffset();
    touch.control = nearest<UIControl>(view);
  }
  touch_ = touch;
  // Pressing the track moves the thumb there at once, before any move.
  if (touch_->slider) slide(*touch_, point);
}

void TouchTracker::touchMoved(CGPoint point) {
  if (!touch_) return;
  if (touch_->slider) {
    slide(*touch_, point);
    return;
  }
  if (!touch_->table) return;
  // The drag in the table's superview, whose coordinates do not move as the table scrolls.
  auto superview = touch_->table->superview();
  if (!superview) return;
  CGPoint start = convertFromRoot(touch_->start, *superview), now = convertFromRoot(point, *superview);
  // Once set, dragging stays set, so a finger that returns to its start still scrolls and does not
  // tap a row on release.
  if (!touch_->dragging && std::hypot(now.x - start.x, now.y - start.y) >= kDragDistance) touch_->dragging = true;
  // Measured from the offset at touch-down, so steps do not accumulate: offset 100 with the finger
  // moved from 300 to 280 gives 100 - (-20) = 120.
  if (touch_->dragging) scrollTable(*touch_->table, touch_->tableOffset.y - (now.y - start.y));
}

void TouchTracker::touchEnded(CGPoint point) {
  if (!touch_) return;
  // The state is copied and cleared before any action runs, so handlers see no touch in progress,
  // and the copy keeps the target views alive meanwhile.
  Touch touch = *touch_;
  touch_.reset();
  if (touch.slider) return;
  if (touch.table) {
    if (touch.dragging) return;
    CGPoint p = convertFromRoot(point, *touch.table);
    for (long s = 0; s < touch.table->numberOfSections(); ++s)
      for (long r = 0; r < touch.table->numberOfRowsInSection(s); ++r) {
        CGRect row = touch.table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(r, s));
        // Only y decides. A point on the border of two adjoining rows belongs to the lower one,
        // and a point on no row taps nothing.
        if (p.y >= row.y && p.y < row.y + row.height) {
          touch.table->tapRowAtIndexPath(NSIndexPath::indexPathForRow(r, s));
          return;
        }
      }
    return;
  }
  if (touch.control && inside(*touch.control, convertFromRoot(point, *touch.control)))
    touch.control->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

void TouchTracker::scroll(CGPoint point, double, double dy) {
  auto table = nearest<UITableView>(hitTest(root_, point));
  if (table) scrollTable(*table, table->contentOffset().y + dy);
}

void TouchTracker::slide(const Touch& touch, CGPoint point) {
  UISlider& slider = *touch.slider;
  if (!slider.isEnabled()) return;
  CGRect b = slider.bounds();
  CGPoint p = convertFromRoot(point, slider);
  // The thumb's centre runs from half a thumb in from one end of the track to the other.
  double thumb = std::min(b.height, 28.0);
  double left = b.x + thumb / 2, right = b.x + b.width - thumb / 2;
  // With x 0, width 228 and height 40, the thumb is 28 and its centre runs from 14 to 214, so a
  // touch at 64 gives t = 0.25. A track too short for the thumb gives 0 instead of dividing by
  // zero.
  double t = right > left ? std::clamp((p.x - left) / (right - left), 0.0, 1.0) : 0.0;
  float value = slider.minimumValue() + static_cast<float>(t) * (slider.maximumValue() - slider.minimumValue());
  // Moves that leave the value unchanged, such as those past an end of the track, send no event.
  if (value == slider.value()) return;
  slider.setValue(value);
  slider.sendActionsForControlEvents(UIControlEventValueChanged);
}

void TouchTracker::scrollTable(UITableView& table, double offsetY) {
  // Content shorter than the table gives 0, which pins it to the top and keeps the clamp's bounds
  // in order. Content of 1000 in a height of 400 allows offsets from 0 to 600.
  double most = std::max(0.0, table.contentHeight() - table.bounds().height);
  CGPoint offset = table.contentOffset();
  table.setContentOffset(CGPoint{offset.x, std::clamp(offsetY, 0.0, most)});
}

}  // namespace ui
