#pragma once
// UIActivityIndicatorView: a spinner that is animating or stopped; hidden while stopped
// when hidesWhenStopped is on (the default).
#include "foundation/Export.h"
#include "ui/View.h"

namespace ui {

class VELORA_EXPORT UIActivityIndicatorView : public UIView {
 public:
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  std::string className() const override { return "UIActivityIndicatorView"; }

 protected:
  void drawRect(cairo_t* cr, const CGRect& rect) override;

 private:
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace ui
