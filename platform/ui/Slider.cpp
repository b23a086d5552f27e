/*
 * Keeps a number inside a range and paints it as a track in two colours with a thumb where they
 * meet. The range and value setters end in the same clamp, so drawRect can turn the value into a
 * position without checking it again.
 */
#include "ui/Slider.h"

#include <algorithm>

#include "graphics/Surfaces.h"
#include "ui/Graphics.h"
#include "ui/ImageView.h"

namespace ui {

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
void UISlider::setValue(float value) { value_ = std::clamp(value, min_, std::max(min_, max_)); }
void UISlider::setMinimumValue(float v) {
  min_ = v;
  // A minimum above the maximum drags it along: with range 0 to 1 and value 0.5, setting 2 gives
  // range 2 to 2 and value 2.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}
void UISlider::setMaximumValue(float v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

void UISlider::setThumbImage(imaging::Image image, UIControlState state) {
  if (image)
    thumbs_[state] = std::move(image);
  else
    thumbs_.erase(state);
}

imaging::Image UISlider::thumbImageForState(UIControlState state) const {
  if (auto it = thumbs_.find(state); it != thumbs_.end()) return it->second;
  if (auto it = thumbs_.find(UIControlStateNormal); it != thumbs_.end()) return it->second;
  return nullptr;
}

void UISlider::drawRect(cairo_t* cr, const CGRect& rect) {
  // The track is inset by half a thumb so the thumb stays inside rect at both ends. For a 200 x 40
  // rect at x 0 the thumb is 28, the track runs from 14 to 186, and a fraction of 0.25 lands at
  // 57.
  double thumb = std::min(rect.height, 28.0);
  double left = rect.x + thumb / 2, right = rect.x + rect.width - thumb / 2;
  // An empty range would divide by zero, so it puts the thumb at the left end.
  double fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  double x = left + (right - left) * fraction, y = rect.y + rect.height / 2;
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setSourceColor(cr, tint_);
  cairo_move_to(cr, left, y);
  cairo_line_to(cr, x, y);
  cairo_stroke(cr);
  setSourceColor(cr, UIColor{0.7, 0.7, 0.7, 1});
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, right, y);
  cairo_stroke(cr);
  CGRect thumbRect{x - thumb / 2, y - thumb / 2, thumb, thumb};
  // No image, an empty one or one that gives no surface falls through to the white circle.
  if (auto image = thumbImageForState(state()); image && !image->isEmpty()) {
    if (graphics::Surface s = graphics::readingSurface(*image, graphics::Alpha::detect)) {
      drawImageSurface(cr, s.get(), image->pixelWidth(), image->pixelHeight(), thumbRect,
                       UIViewContentMode::scaleAspectFit);
      return;
    }
  }
  setSourceColor(cr, UIColor::whiteColor());
  cairo_arc(cr, x, y, thumb / 2, 0, 6.283185307179586);
  cairo_fill(cr);
}

}  // namespace ui
