#pragma once
// Finding a view in a view tree, for hosts that drive a tree from outside (taps, layout reports).
#include <functional>
#include <memory>

#include "ui/View.h"

namespace ui {

// The first view of the tree under `root` (itself included; depth first, in subview order) for
// which `match` holds, or null. Call on the main thread, as for any view.
std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root,
                                 const std::function<bool(const std::shared_ptr<UIView>&)>& match);

}  // namespace ui
