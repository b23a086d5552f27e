#pragma once
// Moving pixels between the platform's layout (premultiplied RGBA bytes) and Cairo's
// (premultiplied ARGB32 words, BGRA bytes on little-endian machines).
#include <cairo.h>

#include "imaging/Image.h"

namespace views::paint {

// A new Cairo surface holding `image`'s pixels (the caller destroys it); null for the empty
// image or when Cairo cannot allocate.
cairo_surface_t* surfaceFor(const imaging::UIImage& image);

// Swaps red and blue in place: turns Cairo's byte order into the platform's and back.
void swapRedBlue(imaging::PixelBuffer& pixels);

// White with the pixel's luminance as alpha, in place (bytes in Cairo's order).
void tintMonochrome(imaging::PixelBuffer& pixels);

// Clears what lies outside a rectangle with corners rounded by `radius` pixels over the
// whole buffer, with antialiased edges (coverage by distance from each corner's centre);
// only the four corner squares are touched.
void cutCorners(imaging::PixelBuffer& pixels, double radius);

}  // namespace views::paint
