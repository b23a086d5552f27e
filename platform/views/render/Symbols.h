#pragma once
// The system symbols the widgets use, as filled Cairo paths of our own.
#include <cairo.h>

#include "imaging/Image.h"
#include "views/Node.h"

namespace views::paint {

// Adds `symbol`'s outline, stretched over `frame`, to the current path; fill it even-odd.
void symbolPath(cairo_t* cr, SystemSymbol symbol, const imaging::Rect& frame);

// Adds a rounded rectangle to the current path (radius held to half the shorter side).
void roundedRectangle(cairo_t* cr, const imaging::Rect& r, double radius);

}  // namespace views::paint
