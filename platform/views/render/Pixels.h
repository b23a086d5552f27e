#pragma once
// Pixel passes of the renderer over a finished target (bytes in the platform's order).
#include "imaging/Image.h"

namespace views::paint {

// White with the pixel's luminance as alpha, in place (bytes in the platform's order).
void tintMonochrome(imaging::PixelBuffer& pixels);

// Clears what lies outside a rectangle with corners rounded by `radius` pixels over the
// whole buffer, with antialiased edges (coverage by distance from each corner's centre);
// only the four corner squares are touched.
void cutCorners(imaging::PixelBuffer& pixels, double radius);

}  // namespace views::paint
