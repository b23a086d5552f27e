#pragma once
// The colours the bundle pictures are drawn in: straight (not premultiplied) components, 0..1.
// They go into Cairo through graphics::setSourceColor and graphics::addColorStop.
namespace assets {

struct Colour {
  double red = 0, green = 0, blue = 0, alpha = 1.0;
};

// "#rrggbb" as a colour.
Colour hex(const char* text, double alpha = 1.0);

}  // namespace assets
