#pragma once
// What the ui tests draw with and read back: a pixel, a view filled with one colour, and a
// view's layer rendered into a fresh context.
#include <cstdint>
#include <memory>

#include "ui/Graphics.h"
#include "ui/View.h"

namespace uitest {

struct RGBA {
  int r, g, b, a;
  bool operator==(const RGBA&) const = default;
};

// The pixel at (x, y), in device pixels from the top left.
inline RGBA at(const imaging::UIImage& image, int x, int y) {
  const std::uint8_t* p = image.pixels()->row(y) + x * 4;
  return RGBA{p[0], p[1], p[2], p[3]};
}

inline std::shared_ptr<ui::UIView> filledView(ui::CGRect frame, ui::UIColor colour) {
  auto view = std::make_shared<ui::UIView>();
  view->setFrame(frame);
  view->setBackgroundColor(colour);
  return view;
}

// The view's layer rendered once into a context of its bounds at `scale`.
inline imaging::Image render(const std::shared_ptr<ui::UIView>& view, double scale, bool opaque = false) {
  const ui::CGRect b = view->bounds();
  ui::UIGraphicsBeginImageContextWithOptions(ui::CGSize{b.width, b.height}, opaque, scale);
  if (ui::CGContext* context = ui::UIGraphicsGetCurrentContext()) view->layer()->renderInContext(*context);
  auto image = ui::UIGraphicsGetImageFromCurrentImageContext();
  ui::UIGraphicsEndImageContext();
  return image;
}

}  // namespace uitest
