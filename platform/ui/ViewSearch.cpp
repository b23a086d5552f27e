/*
 * Searches a view tree by plain recursion; the action lookup is the same walk with a test on a
 * control's wired selectors.
 */
#include "ui/ViewSearch.h"

namespace ui {

std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root,
                                 const std::function<bool(const std::shared_ptr<UIView>&)>& match) {
  if (!root) return nullptr;
  if (match(root)) return root;
  // A match deep inside an earlier subview wins over a later sibling, as each subtree is finished
  // first.
  for (const auto& sub : root->subviews())
    if (auto found = findView(sub, match)) return found;
  return nullptr;
}

std::shared_ptr<UIControl> findControlWithAction(const std::shared_ptr<UIView>& root, const std::string& selector) {
  // The test accepts only controls, so the cast yields null only when nothing matched.
  return std::dynamic_pointer_cast<UIControl>(findView(root, [&](const std::shared_ptr<UIView>& view) {
    auto control = std::dynamic_pointer_cast<UIControl>(view);
    if (!control) return false;
    for (const auto& sent : control->actionsForControlEvents(UIControlEventTouchUpInside | UIControlEventValueChanged))
      if (sent == selector) return true;
    return false;
  }));
}

}  // namespace ui
