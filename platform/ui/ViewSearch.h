#pragma once
// Finding a view in a view tree, for hosts that drive a tree from outside (taps, layout reports).
#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "ui/Control.h"
#include "ui/View.h"

namespace ui {

// The first view of the tree under `root` (itself included; depth first, in subview order) for
// which `match` holds, or null. Call on the main thread, as for any view.
VELORA_EXPORT std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root,
                                               const std::function<bool(const std::shared_ptr<UIView>&)>& match);

// The first control of the tree under `root` (in the same order) that sends `selector` when
// tapped (touch up inside) or when its value changes, or null: what a host taps or reports
// for an action the interface definition wired.
VELORA_EXPORT std::shared_ptr<UIControl> findControlWithAction(const std::shared_ptr<UIView>& root,
                                                               const std::string& selector);

}  // namespace ui
