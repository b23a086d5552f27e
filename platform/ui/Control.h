#pragma once
// UIControl: a view that sends actions to targets on control events. A target-action pair is
// a selector name (what the interface definition wires) and the callable that performs it.
// Actions run synchronously on the calling (main) thread, in the order they were added.
#include <functional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "ui/View.h"

namespace ui {

using UIControlEvents = unsigned long;
constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;

using UIControlState = unsigned long;
constexpr UIControlState UIControlStateNormal = 0;
constexpr UIControlState UIControlStateHighlighted = 1 << 0;
constexpr UIControlState UIControlStateDisabled = 1 << 1;
constexpr UIControlState UIControlStateSelected = 1 << 2;

class VELORA_EXPORT UIControl : public UIView {
 public:
  using Action = std::function<void(const std::shared_ptr<UIView>& sender)>;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  UIControlState state() const {
    return (enabled_ ? 0 : UIControlStateDisabled) | (selected_ ? UIControlStateSelected : 0);
  }

  void addTarget(std::string selector, Action action, UIControlEvents events);
  // The selectors wired to any of `events`, in order.
  std::vector<std::string> actionsForControlEvents(UIControlEvents events) const;
  // Sends the actions of `events` (what a touch or a value change does). A disabled control
  // sends nothing.
  void sendActionsForControlEvents(UIControlEvents events);

  std::string className() const override { return "UIControl"; }

 private:
  struct Target {
    std::string selector;
    Action action;
    UIControlEvents events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
};

}  // namespace ui
