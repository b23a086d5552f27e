/*
 * Makes GDK textures over pixels that stay where they are, by wrapping them in a GBytes whose free
 * function lets go of whatever owns the memory. The public functions differ in that owner: a
 * shared_ptr moved to the heap, or a Mapping record for mmapped memory. textureOver then hands the
 * GBytes to the texture, so the owner is released with the last reference to the bytes. Geometry
 * that a caller supplies passes fitsIn before a GBytes is made.
 */
#include "gtk/Texture.h"

#include <sys/mman.h>

#include <cstdint>

namespace velora_gtk {
namespace {

// Uses up the caller's reference to `bytes`: callers must not unref it again.
Owned<GdkTexture> textureOver(GBytes* bytes, int width, int height, std::size_t stride) {
  auto texture =
      Owned<GdkTexture>::adopt(gdk_memory_texture_new(width, height, GDK_MEMORY_R8G8B8A8_PREMULTIPLIED, bytes, stride));
  g_bytes_unref(bytes);  // the texture holds its own reference
  return texture;
}

// The rows lie inside the mapping (checked without overflow).
bool fitsIn(const void* mapping, std::size_t length, const void* address, int width, int height, std::size_t stride) {
  const auto* begin = static_cast<const std::uint8_t*>(mapping);
  const auto* start = static_cast<const std::uint8_t*>(address);
  // The order test comes before the subtraction below, which would otherwise turn a negative
  // distance into a huge offset.
  if (width <= 0 || height <= 0 || start < begin) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const auto offset = static_cast<std::size_t>(start - begin);
  if (stride < rowBytes || offset > length || length - offset < rowBytes) return false;
  const std::size_t rows = static_cast<std::size_t>(height) - 1;
  // The last row needs only its pixels, not a full stride. For 2 x 3 pixels, stride 16 and offset
  // 0, a length of 40 passes (16 <= 32 / 2) and 39 fails (31 / 2 is 15).
  return rows == 0 || stride <= (length - offset - rowBytes) / rows;
}

struct Mapping {
  void* address;
  std::size_t length;
};

}  // namespace

Owned<GdkTexture> textureOf(std::shared_ptr<const imaging::PixelBuffer> pixels) {
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return {};
  const int width = pixels->width, height = pixels->height;
  // Address and size are read before `pixels` is moved from below, which leaves it null.
  const void* data = pixels->bytes.data();
  const std::size_t size = pixels->bytes.size();
  // The bytes keep the buffer alive through a reference of their own.
  auto* held = new std::shared_ptr<const imaging::PixelBuffer>(std::move(pixels));
  GBytes* bytes = g_bytes_new_with_free_func(
      data, size, [](gpointer p) { delete static_cast<std::shared_ptr<const imaging::PixelBuffer>*>(p); }, held);
  return textureOver(bytes, width, height, static_cast<std::size_t>(width) * 4);
}

Owned<GdkTexture> textureOf(const imaging::UIImage& image) { return textureOf(image.pixels()); }

Owned<GdkTexture> textureOfKept(const void* address, std::size_t size, int width, int height, std::size_t stride,
                                std::shared_ptr<const void> keeper) {
  if (!fitsIn(address, size, address, width, height, stride)) return {};
  auto* held = new std::shared_ptr<const void>(std::move(keeper));
  GBytes* bytes = g_bytes_new_with_free_func(
      address, size, [](gpointer p) { delete static_cast<std::shared_ptr<const void>*>(p); }, held);
  return textureOver(bytes, width, height, stride);
}

Owned<GdkTexture> textureOfMapping(void* mapping, std::size_t mappingLength, const void* address, int width, int height,
                                   std::size_t stride) {
  if (!fitsIn(mapping, mappingLength, address, width, height, stride)) {
    munmap(mapping, mappingLength);
    return {};
  }
  // Ends at the last pixel, as fitsIn measured it: stride 16 and 2 x 3 pixels give 16 * 2 + 8 = 40
  // bytes.
  const std::size_t size = stride * (static_cast<std::size_t>(height) - 1) + static_cast<std::size_t>(width) * 4;
  // `address` may lie past the start of the mapping, so the base and full length are kept for
  // munmap.
  auto* held = new Mapping{mapping, mappingLength};
  GBytes* bytes = g_bytes_new_with_free_func(
      address, size,
      [](gpointer p) {
        auto* m = static_cast<Mapping*>(p);
        munmap(m->address, m->length);
        delete m;
      },
      held);
  return textureOver(bytes, width, height, stride);
}

}  // namespace velora_gtk
