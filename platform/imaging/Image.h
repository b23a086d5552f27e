#pragma once
// UIImage: the platform image. A size in points, a scale (pixels per point) and premultiplied
// RGBA8 pixels, shared immutably between copies. The empty image has no pixels and size 0 x 0;
// it stands for "no photo" everywhere. Images are held as Image (a shared pointer to const);
// they are immutable and may be read from any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Premultiplied RGBA8, rows top first, 4 bytes per pixel, stride = width * 4.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  PixelBuffer() = default;
  PixelBuffer(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* row(int y) { return bytes.data() + static_cast<std::size_t>(y) * width * 4; }
  const std::uint8_t* row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * width * 4; }
};

class UIImage;
using Image = std::shared_ptr<const UIImage>;

class UIImage : public foundation::Object {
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
foundation::Value toValue(const Image& image);
// The image a Value holds; none when it holds no image.
Image imageFromValue(const foundation::Value& value);

}  // namespace imaging
