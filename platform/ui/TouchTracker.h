#pragma once
// TouchTracker: a pointer or a finger on a view tree, turned into what the toolkit does with
// touches, for hosts whose input is pointer events. A touch goes to the deepest view under it
// that a finger can reach (shown, not transparent, interaction on, the point inside every
// view down to it). Then, by the nearest of these around that view:
//  - a slider follows the touch along its track (rotated or not) and sends value-changed at
//    each move;
//  - a table scrolls with a drag (and with the wheel, see scroll); a touch that ends without
//    dragging taps the row under it;
//  - any other control gets touch-up-inside when the touch ends inside it.
// Points are in the root view's coordinates. Main thread.
#include <memory>
#include <optional>

#include "foundation/Export.h"
#include "ui/Geometry.h"

namespace ui {

class UIView;
class UIControl;
class UISlider;
class UITableView;

class VELORA_EXPORT TouchTracker {
 public:
  explicit TouchTracker(std::shared_ptr<UIView> root) : root_(std::move(root)) {}

  void touchBegan(CGPoint point);
  void touchMoved(CGPoint point);
  void touchEnded(CGPoint point);
  void touchCancelled() { touch_.reset(); }
  bool isTracking() const { return touch_.has_value(); }

  // A wheel or touchpad scroll by (dx, dy) points over `point`: the table under it scrolls.
  void scroll(CGPoint point, double dx, double dy);

  // The view a touch at `point` goes to; none outside every reachable view.
  static std::shared_ptr<UIView> hitTest(const std::shared_ptr<UIView>& root, CGPoint point);
  // `point` of the root's coordinates in `view`'s own (bounds) coordinates, and back.
  static CGPoint convertFromRoot(CGPoint point, const UIView& view);
  static CGPoint convertToRoot(CGPoint point, const UIView& view);

  // How far a touch moves before it drags a table instead of tapping it, in points.
  static constexpr double kDragDistance = 8;

 private:
  struct Touch {
    CGPoint start;
    std::shared_ptr<UISlider> slider;
    std::shared_ptr<UITableView> table;
    std::shared_ptr<UIControl> control;
    CGPoint tableOffset;  // the table's content offset when the touch began
    bool dragging = false;
  };
  void slide(const Touch& touch, CGPoint point);
  static void scrollTable(UITableView& table, double offsetY);

  std::shared_ptr<UIView> root_;
  std::optional<Touch> touch_;
};

}  // namespace ui
