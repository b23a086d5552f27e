#pragma once
// Pictures scaled into a drawing: the commonest and largest drawing of a picture (a camera
// frame or a shot filling a view, a sticker over it) done without Cairo's per-pixel
// sampling. The result
// is Cairo's bilinear filter with padded edges, computed with the same 7-bit weights and
// fixed-point positions, so it is what Cairo draws, at most two levels apart where a
// position rounds the other way.
#include <cairo.h>

#include "foundation/Export.h"

namespace graphics {

// Fills the rectangle (0, 0, width, height) of user space with `source` (an RGB24 or
// premultiplied ARGB32 image surface of width x height pixels, user space being its pixels),
// within the clip of `cr`, as cairo_set_source_surface + CAIRO_FILTER_BILINEAR +
// CAIRO_EXTEND_PAD + a rectangle fill would. Does it only when every target pixel drawn is
// wholly covered: the target is an image surface without groups or device offset, the
// operator OVER or SOURCE (OVER with an ARGB32 source only into ARGB32), user space only
// scaled and moved (no rotation, no flip), and every part drawn lies on whole pixels.
// Returns false, having drawn nothing, in every other case: the caller then draws with
// Cairo. Thread-safe for distinct targets.
VELORA_EXPORT bool fillWithScaledImage(cairo_t* cr, cairo_surface_t* source);

}  // namespace graphics
