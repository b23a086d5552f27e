#pragma once
// Cairo surfaces over our pixels, and copies to and from Cairo's own channel order.
//
// Our pixels (imaging::PixelBuffer) are premultiplied R, G, B, A bytes; Cairo's ARGB32 words
// are B, G, R, A bytes on the little-endian machines we build for. Instead of converting, the
// toolkits hand Cairo our bytes as they are and every colour with red and blue traded
// (setSourceColor in Color.h). Cairo treats the four channels alike (compositing, filtering,
// masks, greyscale text), so what it writes is our layout. Sub-pixel text would come out the
// wrong way round: text is drawn with textOptions.
//
// Surfaces made here are valid while the pixels they are over live and keep their size.
#include "foundation/Export.h"
#include "graphics/Handles.h"
#include "imaging/Image.h"

namespace graphics {

// Font options for text drawn into our pixels: greyscale antialiasing, Cairo's defaults
// otherwise. Never null.
VELORA_EXPORT FontOptions textOptions();

// A surface that draws into rows [firstRow, endRow) of `pixels` in place (all of them by
// default); null when the rows are out of range or Cairo refuses.
VELORA_EXPORT Surface drawingSurface(imaging::PixelBuffer& pixels);
VELORA_EXPORT Surface drawingSurface(imaging::PixelBuffer& pixels, int firstRow, int endRow);

// How a reading surface takes the alpha of the pixels: as stored; as 255 throughout (only
// for pixels that are opaque: Cairo draws from such a surface faster); or as 255 when every
// pixel is opaque, found by reading them all.
enum class Alpha { asStored, opaque, detect };

// A surface that reads `pixels` in place. Cairo only reads it: never draw into it. Null for
// pixels without a size or when Cairo refuses.
VELORA_EXPORT Surface readingSurface(const imaging::PixelBuffer& pixels, Alpha alpha = Alpha::asStored);
// The same for an image's pixels; null for the empty image.
VELORA_EXPORT Surface readingSurface(const imaging::UIImage& image, Alpha alpha = Alpha::asStored);

// A new ARGB32 surface holding the part of `pixels` at (x, y) of `width` x `height` in
// Cairo's own order, for drawing code that sets its colours the Cairo way. Null when the part
// is not inside the pixels or memory runs out.
VELORA_EXPORT Surface cairoOrderCopy(const imaging::PixelBuffer& pixels, int x, int y, int width, int height);
// The pixels of an image surface in Cairo's own order (ARGB32 or RGB24) as ours; fully opaque
// when `opaque` (RGB24 keeps no alpha). Empty for anything but an image surface.
VELORA_EXPORT imaging::PixelBuffer fromCairoOrder(cairo_surface_t* surface, bool opaque);

}  // namespace graphics
