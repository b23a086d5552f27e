#pragma once
// UISlider: a value between a minimum and a maximum (set values are clamped to that range),
// drawn as a track with a thumb; sends value-changed actions when moved.
#include <map>

#include "foundation/Export.h"
#include "imaging/Image.h"
#include "ui/Control.h"

namespace ui {

class VELORA_EXPORT UISlider : public UIControl {
 public:
  float value() const { return value_; }
  void setValue(float value);
  float minimumValue() const { return min_; }
  void setMinimumValue(float v);
  float maximumValue() const { return max_; }
  void setMaximumValue(float v);
  void setThumbImage(imaging::Image image, UIControlState state);
  imaging::Image thumbImageForState(UIControlState state) const;
  UIColor tintColor() const { return tint_; }
  void setTintColor(UIColor color) { tint_ = color; }
  std::string className() const override { return "UISlider"; }

 protected:
  void drawRect(cairo_t* cr, const CGRect& rect) override;

 private:
  float value_ = 0.5f, min_ = 0, max_ = 1;
  std::map<UIControlState, imaging::Image> thumbs_;
  UIColor tint_ = UIColor{1.0, 0.55, 0.1, 1};
};

}  // namespace ui
