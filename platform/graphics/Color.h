#pragma once
// The one way a colour goes into Cairo. States drawing into our pixels see red and blue
// traded (see Surfaces.h), so a colour is set with setSourceColor (a gradient's with
// addColorStop) and never by hand.
#include <cairo.h>

#include <concepts>

namespace graphics {

// A colour of one of the toolkits: straight (not premultiplied) components, 0...1.
template <class C>
concept StraightColor = requires(const C& c) {
  { c.red } -> std::convertible_to<double>;
  { c.green } -> std::convertible_to<double>;
  { c.blue } -> std::convertible_to<double>;
  { c.alpha } -> std::convertible_to<double>;
};

// Sets `color` as the source of `cr`, a state over our pixels.
template <StraightColor C>
void setSourceColor(cairo_t* cr, const C& color) {
  cairo_set_source_rgba(cr, color.blue, color.green, color.red, color.alpha);
}

// Adds `color` at `offset` (0...1) to `gradient`, a linear or radial pattern drawn into our
// pixels.
template <StraightColor C>
void addColorStop(cairo_pattern_t* gradient, double offset, const C& color) {
  cairo_pattern_add_color_stop_rgba(gradient, offset, color.blue, color.green, color.red, color.alpha);
}

}  // namespace graphics
