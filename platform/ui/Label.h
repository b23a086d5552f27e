#pragma once
// UILabel: a text in a font and colour, aligned in its bounds.
#include <string>

#include "foundation/Export.h"
#include "ui/Font.h"
#include "ui/View.h"

namespace ui {

class VELORA_EXPORT UILabel : public UIView {
 public:
  // As on the platform, a label lets touches through to what lies under it.
  UILabel() { setUserInteractionEnabled(false); }
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  UIFont font() const { return font_; }
  void setFont(UIFont font) { font_ = std::move(font); }
  UIColor textColor() const { return color_; }
  void setTextColor(UIColor color) { color_ = color; }
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines) { lines_ = lines; }
  std::string className() const override { return "UILabel"; }

 protected:
  void drawRect(cairo_t* cr, const CGRect& rect) override {
    drawText(cr, text_, font_, color_, alignment_, rect, lines_);
  }

 private:
  std::string text_;
  UIFont font_;
  UIColor color_ = UIColor::blackColor();
  NSTextAlignment alignment_ = NSTextAlignment::left;
  int lines_ = 1;
};

}  // namespace ui
