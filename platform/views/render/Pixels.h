#pragma once
// Moving pixels between the platform's layout (premultiplied RGBA bytes) and Cairo's
// (premultiplied ARGB32 words, BGRA bytes on little-endian machines).
//
// The renderer avoids converting at all: it hands Cairo the platform's bytes as they are and
// every colour with red and blue traded. Cairo treats the four channels alike (compositing,
// filtering, masks, greyscale text), so what it writes is the platform's layout.
#include <cairo.h>

#include "imaging/Image.h"
#include "views/Color.h"

namespace views::paint {

// A new Cairo surface holding `image`'s pixels in Cairo's own order (the caller destroys it);
// null for the empty image or when Cairo cannot allocate.
cairo_surface_t* surfaceFor(const imaging::UIImage& image);

// A Cairo surface reading `image`'s bytes in place, red and blue traded as Cairo sees them
// (the caller destroys it, while `image` is alive, and only reads from it); null for the
// empty image.
cairo_surface_t* tradedSurfaceFor(const imaging::UIImage& image);

// Sets `color` as the source of a context drawing into traded pixels.
void setTradedSource(cairo_t* cr, const RGBA& color);

// True when every pixel of columns [x0, x1) and rows [y0, y1) (clamped to the buffer) has
// alpha 255; false when that leaves no pixels.
bool isOpaque(const imaging::PixelBuffer& pixels, int x0, int y0, int x1, int y1);

// White with the pixel's luminance as alpha, in place (bytes in the platform's order).
void tintMonochrome(imaging::PixelBuffer& pixels);

// Clears what lies outside a rectangle with corners rounded by `radius` pixels over the
// whole buffer, with antialiased edges (coverage by distance from each corner's centre);
// only the four corner squares are touched.
void cutCorners(imaging::PixelBuffer& pixels, double radius);

}  // namespace views::paint
