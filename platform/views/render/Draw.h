#pragma once
// Drawing laid-out boxes with Cairo. The context's user space is points, in widget
// coordinates; any device scale is the caller's.
#include <cairo.h>

#include "views/Environment.h"
#include "views/layout/Box.h"

namespace views::paint {

struct Canvas {
  Appearance appearance = Appearance::light;
  imaging::Size widget;     // points
  double cornerRadius = 0;  // the container's, points
  // The image the tree draws first, onto a still clear target: it replaces the target's
  // pixels instead of blending with them (onto clear pixels both give the same).
  const engine::Box* ontoClear = nullptr;
};

// Draws `box` and everything below it (texts set their layouts up for drawing, hence not
// const).
void draw(cairo_t* cr, const Canvas& canvas, engine::Box& box);

// The radius of the container-relative shape for a view at `frame`: the container's radius
// less the view's inset from the nearest container edge.
double containerRelativeRadius(const Canvas& canvas, const imaging::Rect& frame);

}  // namespace views::paint
