#pragma once
// Platform pixels on screen. The platform's pictures are premultiplied RGBA8, rows top first,
// which is GDK_MEMORY_R8G8B8A8_PREMULTIPLIED: a texture is made over them as they are, with
// no channel swap and no copy.
//
//   Owned<GdkTexture> t = textureOf(image);           // shares the image's pixels
//   gtk_picture_set_paintable(picture, GDK_PAINTABLE(t.get()));
//
// A texture is immutable and keeps what it shows alive (the image's pixel buffer, or the
// mapping) until GDK drops its last reference, on whatever thread that happens. These may be
// called on any thread; the texture is then used as GTK's thread rules say (the main thread).
#include <gdk/gdk.h>

#include <cstddef>
#include <memory>

#include "foundation/Export.h"
#include "gtk/Owned.h"
#include "imaging/Image.h"

namespace velora_gtk {

// The image's pixels as a texture; none for the empty image.
VELORA_EXPORT Owned<GdkTexture> textureOf(const imaging::UIImage& image);
// The same for a picture's pixel buffer (shared, not copied).
VELORA_EXPORT Owned<GdkTexture> textureOf(std::shared_ptr<const imaging::PixelBuffer> pixels);

// A texture over premultiplied RGBA8 pixels that `keeper` keeps alive (an object holding a
// mapped buffer, say): `width` x `height` pixels, rows `stride` bytes apart from `address`,
// `size` bytes in all. The texture holds a reference to `keeper` until it is gone. None when
// the rows do not fit in `size`.
VELORA_EXPORT Owned<GdkTexture> textureOfKept(const void* address, std::size_t size, int width, int height,
                                              std::size_t stride, std::shared_ptr<const void> keeper);

// A texture over premultiplied RGBA8 pixels in memory mapped with mmap (a buffer another
// process shared): `width` x `height` pixels, rows `stride` bytes apart, starting at
// `address`. The texture takes the mapping over: it is unmapped (munmap(mapping, mappingLength))
// when the texture is gone, and also at once when the pixels do not fit in it (no texture).
VELORA_EXPORT Owned<GdkTexture> textureOfMapping(void* mapping, std::size_t mappingLength, const void* address,
                                                 int width, int height, std::size_t stride);

}  // namespace velora_gtk
