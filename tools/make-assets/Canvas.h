#pragma once
// A Cairo drawing surface of w x h pixels, transparent at first, and the platform image of what
// was drawn on it. Single-threaded; one canvas per picture.
#include <cairo.h>

#include <array>

#include "imaging/Image.h"

namespace assets {

struct Colour {
  double r, g, b, a = 1.0;
};

// "#rrggbb" as a colour.
Colour hex(const char* text, double alpha = 1.0);

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels drawn so far, premultiplied RGBA.
  imaging::Image image() const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void setColour(cairo_t* cr, Colour c);

}  // namespace assets
