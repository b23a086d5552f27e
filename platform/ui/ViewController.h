#pragma once
// UIViewController: owns a root view and receives the view life cycle from whoever presents
// it. The view is made on first access: from the controller's interface definition when it
// has one (views, outlets and actions), else a plain view; viewDidLoad follows once.
// Controllers are made with std::make_shared and belong to the main thread.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "ui/Control.h"
#include "ui/Geometry.h"
#include "ui/View.h"

namespace ui {

class InterfaceDefinition;

class VELORA_EXPORT UIViewController : public foundation::Object {
 public:
  UIViewController();
  ~UIViewController() override;

  // The root view, loaded (and viewDidLoad called) on first access.
  const std::shared_ptr<UIView>& view();
  bool isViewLoaded() const { return view_ != nullptr; }

  // The definition the view is made from; set before the view loads.
  void setInterfaceDefinition(std::shared_ptr<const InterfaceDefinition> definition);

  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool) {}
  virtual void viewDidAppear(bool) {}
  virtual void viewWillDisappear(bool) {}
  virtual void viewDidDisappear(bool) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}

  // The interface orientation the application reports.
  UIInterfaceOrientation interfaceOrientation() const;

  // A layout pass as the platform runs one: viewWillLayoutSubviews, then every view's
  // layoutSubviews (top down), then viewDidLayoutSubviews.
  void runLayoutPass();

  // Outlets and actions of the interface definition: false / null for names this controller
  // does not have.
  virtual bool connectOutlet(const std::string& name, const std::shared_ptr<UIView>& view);
  virtual UIControl::Action actionForSelector(const std::string& selector);

  std::string className() const override { return "UIViewController"; }

 private:
  std::shared_ptr<UIView> view_;
  std::shared_ptr<const InterfaceDefinition> definition_;
};

}  // namespace ui
