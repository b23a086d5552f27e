/*
 * Loads a controller's root view on demand and runs layout passes over its tree.
 */
#include "ui/ViewController.h"

#include "foundation/Log.h"
#include "ui/Device.h"
#include "ui/InterfaceDefinition.h"

namespace ui {
namespace {
void layoutTree(UIView& view) {
  view.layoutSubviews();
  // Taken after layoutSubviews so that views added there are included, and copied so that a
  // subview's layout may change the list during the loop.
  auto subviews = view.subviews();
  for (auto& sub : subviews) layoutTree(*sub);
}
}  // namespace

UIViewController::UIViewController() = default;
UIViewController::~UIViewController() = default;

const std::shared_ptr<UIView>& UIViewController::view() {
  if (!view_) {
    if (definition_) view_ = definition_->instantiate(*this);
    if (!view_) view_ = std::make_shared<UIView>();
    // view_ is already set, so an override that calls view() gets the view instead of loading it
    // again.
    viewDidLoad();
  }
  return view_;
}

void UIViewController::setInterfaceDefinition(std::shared_ptr<const InterfaceDefinition> definition) {
  definition_ = std::move(definition);
}

UIInterfaceOrientation UIViewController::interfaceOrientation() const {
  return UIApplication::sharedApplication().statusBarOrientation();
}

void UIViewController::runLayoutPass() {
  viewWillLayoutSubviews();
  layoutTree(*view());
  viewDidLayoutSubviews();
}

bool UIViewController::connectOutlet(const std::string&, const std::shared_ptr<UIView>&) { return false; }

UIControl::Action UIViewController::actionForSelector(const std::string&) { return nullptr; }

}  // namespace ui
