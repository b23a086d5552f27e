#pragma once
// Owned Cairo objects: a surface, a drawing state and a pattern that destroy themselves. Pass
// `.get()` to Cairo; a null handle stands for "could not be made". Handles move, never copy.
#include <cairo.h>

#include <memory>

#include "foundation/Export.h"

namespace graphics {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
struct FontOptionsRelease {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using FontOptions = std::unique_ptr<cairo_font_options_t, FontOptionsRelease>;

// Takes ownership of a surface Cairo made; null when Cairo reports an error (the failed
// surface is destroyed).
VELORA_EXPORT Surface adoptSurface(cairo_surface_t* surface);
// A new image surface Cairo allocates and clears; null when it cannot.
VELORA_EXPORT Surface makeImageSurface(cairo_format_t format, int width, int height);
// A part of `surface` (in its pixels) read and written as a surface of its own; null on error.
VELORA_EXPORT Surface makeSubsurface(cairo_surface_t* surface, double x, double y, double width, double height);
// A drawing state over `surface`; null when Cairo cannot make one.
VELORA_EXPORT Context makeContext(cairo_surface_t* surface);
// A pattern that reads `surface`; null on error.
VELORA_EXPORT Pattern makeSurfacePattern(cairo_surface_t* surface);

}  // namespace graphics
