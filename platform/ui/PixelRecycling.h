#pragma once
// Large pixel buffers of drawing contexts, kept for the next context once the image made from
// one is let go, so that a picture drawn again and again (a shot of the camera each time) does
// not fault in and clear fresh memory each time. At most one buffer, of 4 to 32 MB, is kept.
// Thread-safe.
#include <memory>

#include "imaging/Image.h"

namespace ui {

// A w x h buffer: the kept one when it has that size (`recycled` true, its bytes whatever
// they were), else a new zeroed one. Throws std::bad_alloc like new.
std::unique_ptr<imaging::PixelBuffer> takePixelBuffer(int w, int h, bool& recycled);

// Shares `buffer` for an image; when its last holder lets go, one of a size worth keeping is
// kept for takePixelBuffer (replacing the one kept before), any other freed.
std::shared_ptr<const imaging::PixelBuffer> shareRecycled(std::unique_ptr<imaging::PixelBuffer> buffer);

}  // namespace ui
