#pragma once
// UIImage: the platform image. A size in points, a scale (pixels per point) and premultiplied
// RGBA8 pixels, shared immutably between copies. The empty image has no pixels and size 0 x 0;
// it stands for "no photo" everywhere. Images are held as Image (a shared pointer to const);
// they are immutable and may be read from any thread.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Value.h"

namespace imaging {

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

// An allocator whose new elements are left uninitialised (default-initialised) instead of
// zeroed, so that a picture's buffer is written once, by whoever fills it, and its pages are
// first touched on the threads that fill them.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Pixel bytes; see the allocator for what a new buffer holds.
using PixelBytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// Pixel bytes compare with plain byte vectors (pictures read back from a file or a pipe).
inline bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Premultiplied RGBA8, rows top first, 4 bytes per pixel, stride = width * 4.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  PixelBytes bytes;

  PixelBuffer() = default;
  // A transparent black picture.
  PixelBuffer(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}
  // A picture whose bytes are left as the allocator gives them: the caller writes every byte.
  struct Uninitialized {};
  PixelBuffer(int w, int h, Uninitialized) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4) {}
  std::uint8_t* row(int y) { return bytes.data() + static_cast<std::size_t>(y) * width * 4; }
  const std::uint8_t* row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * width * 4; }
};

class UIImage;
using Image = std::shared_ptr<const UIImage>;

class VELORA_EXPORT UIImage : public foundation::Object {
 public:
  // The one empty image.
  static Image empty();
  // An image over `pixels` at `scale` (size in points = pixels / scale). Null or zero-sized
  // pixels give the empty image.
  static Image withPixels(std::shared_ptr<const PixelBuffer> pixels, double scale = 1.0);

  bool isEmpty() const { return !pixels_; }
  Size size() const;
  double scale() const { return scale_; }
  int pixelWidth() const { return pixels_ ? pixels_->width : 0; }
  int pixelHeight() const { return pixels_ ? pixels_->height : 0; }
  const std::shared_ptr<const PixelBuffer>& pixels() const { return pixels_; }

  std::string className() const override { return "UIImage"; }
  std::string description() const override;

  // Constructed through empty() and withPixels(); public for std::make_shared.
  UIImage(std::shared_ptr<const PixelBuffer> pixels, double scale);

 private:
  std::shared_ptr<const PixelBuffer> pixels_;
  double scale_ = 1.0;
};

// Images travel through the object runtime as objects of class "UIImage".
VELORA_EXPORT foundation::Value toValue(const Image& image);
// The image a Value holds; none when it holds no image.
VELORA_EXPORT Image imageFromValue(const foundation::Value& value);

}  // namespace imaging
