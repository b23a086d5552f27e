/*
 * Keeps a list of target-action pairs and runs those whose event mask shares a bit with the events
 * sent. Listing selectors ignores the enabled flag.
 */
#include "ui/Control.h"

namespace ui {

void UIControl::addTarget(std::string selector, Action action, UIControlEvents events) {
  targets_.push_back(Target{std::move(selector), std::move(action), events});
}

std::vector<std::string> UIControl::actionsForControlEvents(UIControlEvents events) const {
  std::vector<std::string> out;
  for (const auto& t : targets_)
    if (t.events & events) out.push_back(t.selector);
  return out;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
  if (!enabled_) return;
  // Requires a control owned by a shared_ptr, and keeps it alive should an action drop the last
  // other reference.
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  auto targets = targets_;  // an action may add targets
  for (const auto& t : targets)
    if ((t.events & events) && t.action) t.action(self);
}

}  // namespace ui
