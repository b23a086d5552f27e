/*
 * Keeps a spinner's visibility in step with its running state and draws it as eight grey spokes.
 */
#include "ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

#include "ui/Graphics.h"

namespace ui {

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  // Turning the option off also shows an indicator that is stopped.
  setHidden(on && !animating_);
}

void UIActivityIndicatorView::drawRect(cairo_t* cr, const CGRect& rect) {
  // A 40 by 40 rect gives r = 16, so spokes run from 8 to 16 and are 3.2 wide.
  double r = std::min(rect.width, rect.height) / 2 * 0.8;
  double cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  cairo_set_line_width(cr, std::max(r / 5, 1.0));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 8; ++i) {
    double angle = i * M_PI / 4;
    // Opacity climbs from 0.3 on the first spoke to 0.9125 on the last.
    setSourceColor(cr, UIColor{0.5, 0.5, 0.5, 0.3 + 0.7 * i / 8.0});
    cairo_move_to(cr, cx + std::cos(angle) * r * 0.5, cy + std::sin(angle) * r * 0.5);
    cairo_line_to(cr, cx + std::cos(angle) * r, cy + std::sin(angle) * r);
    cairo_stroke(cr);
  }
}

}  // namespace ui
