/*
 * Searches a view tree recursively, testing each view before its subviews and stopping at the
 * first match.
 */
#include "ui/ViewSearch.h"

namespace ui {

std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root,
                                 const std::function<bool(const std::shared_ptr<UIView>&)>& match) {
  if (!root) return nullptr;
  if (match(root)) return root;
  for (const auto& sub : root->subviews())
    if (auto found = findView(sub, match)) return found;
  return nullptr;
}

}  // namespace ui
