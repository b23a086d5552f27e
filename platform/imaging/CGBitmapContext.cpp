/*
 * Makes drawing contexts over a caller's buffer and draws RGBA bitmaps into them. Creation turns
 * the bitmap info into four byte offsets, and every pixel write goes through those offsets or
 * through a whole-row byte reversal that matches one of the layouts. A draw clips the rect to the
 * context, then takes each row down one of three paths: reversed in bulk, pixel by pixel at the
 * same size, or sampled by nearest pixel. The blend mode held by the context is read once per
 * draw, so it must be set before the draw it is meant for.
 */
#include "imaging/CGBitmapContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging {

namespace {

// Rejects bits outside the two masks, so float or other flags yield no context. Info 8193 is 8192
// + 1: little-endian with alpha last, giving offsets 3, 2, 1, 0. `order` is written only on
// success.
bool channelOrderFor(CGBitmapInfo info, CGContext::ChannelOrder& order) {
  const CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
  const CGBitmapInfo byteOrder = info & kCGBitmapByteOrderMask;
  if ((info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
  const bool little = byteOrder == kCGBitmapByteOrder32Little;
  if (!little && byteOrder != kCGBitmapByteOrderDefault && byteOrder != kCGBitmapByteOrder32Big) return false;
  // The 32-bit word holds the channels in the named order from its most significant byte;
  // little-endian storage reverses them in memory.
  if (alpha == kCGImageAlphaPremultipliedLast) {
    order = little ? CGContext::ChannelOrder{3, 2, 1, 0} : CGContext::ChannelOrder{0, 1, 2, 3};
  } else if (alpha == kCGImageAlphaPremultipliedFirst) {
    order = little ? CGContext::ChannelOrder{2, 1, 0, 3} : CGContext::ChannelOrder{1, 2, 3, 0};
  } else {
    return false;
  }
  return true;
}

// Source-over of one premultiplied RGBA pixel onto one destination pixel.
inline void blendPixel(const std::uint8_t* rgba, std::uint8_t* out, const CGContext::ChannelOrder& o) {
  const unsigned sa = rgba[3];
  if (sa == 255) {
    out[o.red] = rgba[0];
    out[o.green] = rgba[1];
    out[o.blue] = rgba[2];
    out[o.alpha] = 255;
    return;
  }
  const unsigned keep = 255 - sa;
  // Adding 127 rounds the division to nearest: s 100, sa 128 over d 200 gives 100 + (25400 + 127)
  // / 255 = 200. The sum fits a byte only because the source is premultiplied (s <= sa); a larger
  // s could wrap in the cast.
  auto over = [keep](unsigned s, unsigned d) { return static_cast<std::uint8_t>(s + (d * keep + 127) / 255); };
  out[o.red] = over(rgba[0], out[o.red]);
  out[o.green] = over(rgba[1], out[o.green]);
  out[o.blue] = over(rgba[2], out[o.blue]);
  out[o.alpha] = over(sa, out[o.alpha]);
}

// One source pixel written over the destination pixel as it is (the copy blend mode).
inline void copyPixel(const std::uint8_t* rgba, std::uint8_t* out, const CGContext::ChannelOrder& o) {
  out[o.red] = rgba[0];
  out[o.green] = rgba[1];
  out[o.blue] = rgba[2];
  out[o.alpha] = rgba[3];
}

// A row in the alpha, blue, green, red layout, each pixel as it is: each 32-bit word
// byte-reversed.
void copyRowReversed(const std::uint8_t* rgba, std::uint8_t* out, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i));
    // Swap the 16-bit halves of each word, then the bytes of each half.
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    // R G B A has become B A R G by now; trading the bytes within each half gives A B G R.
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), v);
  }
#endif
  // Finishes the last 0 to 3 pixels, or the whole row without SSE2. memcpy keeps the word access
  // valid at any alignment.
  for (; i < count; ++i) {
    std::uint32_t word;
    std::memcpy(&word, rgba + 4 * i, 4);
    word = __builtin_bswap32(word);
    std::memcpy(out + 4 * i, &word, 4);
  }
}

// ANDs pixels together: an alpha byte of the result stays 255 only if it was 255 in every pixel.
bool rowIsOpaque(const std::uint8_t* rgba, std::size_t count) {
  std::size_t i = 0;
  unsigned all = 255;
#if defined(__SSE2__)
  __m128i both = _mm_set1_epi8(-1);
  for (; i + 4 <= count; i += 4)
    both = _mm_and_si128(both, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * i)));
  // The alpha bytes are 3, 7, 11 and 15.
  if ((_mm_movemask_epi8(_mm_cmpeq_epi8(both, _mm_set1_epi8(-1))) & 0x8888) != 0x8888) return false;
#endif
  for (; i < count; ++i) all &= rgba[4 * i + 3];
  return all == 255;
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo) {
  CGContext::ChannelOrder order{};
  if (!data || width == 0 || height == 0 || bitsPerComponent != 8 || bytesPerRow < width * 4 || !space) return nullptr;
  if (!channelOrderFor(bitmapInfo, order)) return nullptr;
  return std::make_shared<CGContext>(static_cast<std::uint8_t*>(data), width, height, bytesPerRow, order);
}

void CGContextSetBlendMode(const CGContextRef& context, CGBlendMode mode) {
  if (context) context->setBlendMode(mode);
}

void CGContextDrawImage(const CGContextRef& context, const Rect& rect, const CGImageRef& image) {
  // Written as !(w > 0) so that a NaN size is turned away too.
  if (!context || !image || !(rect.width > 0) || !(rect.height > 0)) return;
  const PixelBuffer& source = image->pixels();
  const double contextHeight = static_cast<double>(context->height());
  // Destination pixel range, top-based rows: the rect's top edge is at y + height.
  const double left = rect.x;
  // Flips to top-based rows: in a context 100 high, a rect at y 10 of height 20 covers rows 70 to
  // 89.
  const double top = contextHeight - (rect.y + rect.height);
  const long x0 = std::max(0L, std::lround(left));
  const long x1 = std::min(static_cast<long>(context->width()), std::lround(left + rect.width));
  const long y0 = std::max(0L, std::lround(top));
  const long y1 = std::min(static_cast<long>(context->height()), std::lround(top + rect.height));
  if (x0 >= x1 || y0 >= y1) return;

  const CGContext::ChannelOrder order = context->order();
  // Needs whole-pixel edges as well as equal size, so that subtracting `left` and `top` gives
  // exact source indexes.
  const bool unscaled =
      rect.width == source.width && rect.height == source.height && left == std::floor(left) && top == std::floor(top);
  const bool reversedLayout = order.red == 3 && order.green == 2 && order.blue == 1 && order.alpha == 0;
  const bool copy = context->blendMode() == kCGBlendModeCopy;
  const auto draw = copy ? copyPixel : blendPixel;
  for (long y = y0; y < y1; ++y) {
    std::uint8_t* out = context->data() + static_cast<std::size_t>(y) * context->bytesPerRow();
    // Clipping moves the source start as well: with left -5, x0 is 0 and reading begins 5 pixels
    // into the row.
    if (unscaled) {
      const std::uint8_t* in =
          source.row(static_cast<int>(y - static_cast<long>(top))) + 4 * (x0 - static_cast<long>(left));
      const std::size_t count = static_cast<std::size_t>(x1 - x0);
      // Opaque pixels composite as they are copied.
      if (reversedLayout && (copy || rowIsOpaque(in, count))) {
        copyRowReversed(in, out + 4 * x0, count);
        continue;
      }
      for (std::size_t i = 0; i < count; ++i) draw(in + 4 * i, out + 4 * (x0 + static_cast<long>(i)), order);
      continue;
    }
    // Samples at the pixel's centre. The clamp matters at the far edge: 5 source pixels over a
    // width of 2.5 from 0 round to x1 = 3, and x = 2 maps to 2.5 * 5 / 2.5 = 5, one past the end,
    // so 4 is used.
    const int sy = std::clamp(static_cast<int>((y + 0.5 - top) * source.height / rect.height), 0, source.height - 1);
    const std::uint8_t* sourceRow = source.row(sy);
    for (long x = x0; x < x1; ++x) {
      const int sx = std::clamp(static_cast<int>((x + 0.5 - left) * source.width / rect.width), 0, source.width - 1);
      draw(sourceRow + 4 * sx, out + 4 * x, order);
    }
  }
}

}  // namespace imaging
