#pragma once
// UIButton: a control with a title and an image per state; the normal state's stand in for
// states that have none.
#include <map>
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "imaging/Image.h"
#include "ui/Control.h"
#include "ui/Font.h"

namespace ui {

class VELORA_EXPORT UIButton : public UIControl {
 public:
  void setTitle(std::optional<std::string> title, UIControlState state);
  std::optional<std::string> titleForState(UIControlState state) const;
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  void setTitleColor(UIColor color, UIControlState state);
  UIColor titleColorForState(UIControlState state) const;
  void setImage(imaging::Image image, UIControlState state);
  imaging::Image imageForState(UIControlState state) const;
  UIFont titleFont() const { return font_; }
  void setTitleFont(UIFont font) { font_ = std::move(font); }
  std::string className() const override { return "UIButton"; }

 protected:
  void drawRect(cairo_t* cr, const CGRect& rect) override;

 private:
  std::map<UIControlState, std::string> titles_;
  std::map<UIControlState, UIColor> colors_;
  std::map<UIControlState, imaging::Image> images_;
  UIFont font_ = UIFont::boldSystemFontOfSize(15);
};

}  // namespace ui
