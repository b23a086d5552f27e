/*
 * Turns Cairo's way of failing into null handles: its create calls return an object with an error
 * status rather than null, so each result is owned first, then checked, and destroyed when the
 * status is bad.
 */
#include "graphics/Handles.h"

namespace graphics {

Surface adoptSurface(cairo_surface_t* surface) {
  Surface owned(surface);
  if (owned && cairo_surface_status(owned.get()) != CAIRO_STATUS_SUCCESS) owned.reset();
  return owned;
}

Surface makeImageSurface(cairo_format_t format, int width, int height) {
  return adoptSurface(cairo_image_surface_create(format, width, height));
}

Surface makeSubsurface(cairo_surface_t* surface, double x, double y, double width, double height) {
  return adoptSurface(cairo_surface_create_for_rectangle(surface, x, y, width, height));
}

// The state holds its own reference to the surface, but not to pixel memory the surface was laid
// over.
Context makeContext(cairo_surface_t* surface) {
  Context cr(cairo_create(surface));
  if (cr && cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) cr.reset();
  return cr;
}

Pattern makeSurfacePattern(cairo_surface_t* surface) {
  Pattern pattern(cairo_pattern_create_for_surface(surface));
  if (pattern && cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) pattern.reset();
  return pattern;
}

}  // namespace graphics
