#pragma once
// Drawing a resizable image with cap insets: nine parts, the corners kept at their size, the
// edges stretched along their side, the middle both ways.
#include <cairo.h>

#include <vector>

#include "imaging/Image.h"
#include "views/Geometry.h"

namespace views::paint {

// One part: where it comes from in the image (pixels) and where it goes (user space).
struct Slice {
  imaging::Rect source;
  imaging::Rect destination;
};

// The non-empty parts of `image` (pixelWidth x pixelHeight at `imageScale` pixels a point)
// drawn over `frame` with `caps` (points of the image). Caps are cut at whole pixels of the
// image; the boundaries inside the frame are put on whole pixels of the device (`cr`'s
// current matrix, which must only scale and translate), so neighbouring parts neither overlap
// nor leave a seam.
std::vector<Slice> slices(cairo_t* cr, int pixelWidth, int pixelHeight, double imageScale, const EdgeInsets& caps,
                          const imaging::Rect& frame);

// Draws each part of `surface` (the image's pixels) with OVER, its edges padded so that
// filtering never reads a neighbouring part.
void drawSlices(cairo_t* cr, cairo_surface_t* surface, const std::vector<Slice>& parts);

}  // namespace views::paint
