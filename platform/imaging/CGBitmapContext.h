#pragma once
// CGBitmapContext: a drawing context over a caller's pixel buffer. 8 bits per component,
// 4 bytes per pixel, premultiplied alpha first or last, default/big or 32-bit little-endian
// byte order; the buffer's first row is the image's top row. Drawing uses Core Graphics
// coordinates (origin bottom left) and composites source-over, or replaces the pixels it
// covers in the copy blend mode. A context is used by one thread at a time; the caller keeps
// the buffer alive while the context draws into it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/Export.h"
#include "imaging/CGColorSpace.h"
#include "imaging/CGImage.h"
#include "imaging/Image.h"

namespace imaging {

using CGBitmapInfo = std::uint32_t;
inline constexpr CGBitmapInfo kCGImageAlphaPremultipliedLast = 1;
inline constexpr CGBitmapInfo kCGImageAlphaPremultipliedFirst = 2;
inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;

// How a drawing combines with what the context holds: normal is source-over; copy writes the
// source pixels as they are, so a buffer it covers need not be cleared first.
enum CGBlendMode { kCGBlendModeNormal, kCGBlendModeCopy };

class VELORA_EXPORT CGContext {
 public:
  // Byte offsets of red, green, blue and alpha within a pixel in memory.
  struct ChannelOrder {
    int red, green, blue, alpha;
  };

  CGContext(std::uint8_t* data, std::size_t width, std::size_t height, std::size_t bytesPerRow, ChannelOrder order)
      : data_(data), width_(width), height_(height), bytesPerRow_(bytesPerRow), order_(order) {}

  std::uint8_t* data() const { return data_; }
  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::size_t bytesPerRow() const { return bytesPerRow_; }
  ChannelOrder order() const { return order_; }
  CGBlendMode blendMode() const { return blendMode_; }
  void setBlendMode(CGBlendMode mode) { blendMode_ = mode; }

 private:
  std::uint8_t* data_;
  std::size_t width_;
  std::size_t height_;
  std::size_t bytesPerRow_;
  ChannelOrder order_;
  CGBlendMode blendMode_ = kCGBlendModeNormal;
};

using CGContextRef = std::shared_ptr<CGContext>;

// A context over `data`; null when data is null, a size is 0, bitsPerComponent is not 8,
// bytesPerRow is below width * 4, the colour space is null, or the bitmap info is not one of
// the premultiplied 32-bit layouts. Bitmap info 8193 (premultiplied last, 32-bit little) lays
// each pixel in memory as alpha, blue, green, red.
VELORA_EXPORT CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height,
                                                 std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                                 const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo);

// The blend mode of the drawings that follow (normal when the context is made).
VELORA_EXPORT void CGContextSetBlendMode(const CGContextRef& context, CGBlendMode mode);

// Draws `image` scaled (nearest pixel) into `rect`, clipped to the context, in the context's
// blend mode. Nothing happens for a null context or image.
VELORA_EXPORT void CGContextDrawImage(const CGContextRef& context, const Rect& rect, const CGImageRef& image);

}  // namespace imaging
