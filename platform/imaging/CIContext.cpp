#include "imaging/CIContext.h"

#include <cmath>
#include <cstring>

#include "imaging/WorkerPool.h"

namespace imaging {

namespace {

// Renders at or above this many pixels are split over the worker pool; smaller ones stay on
// the caller's thread, where starting helpers would cost more than it saves.
constexpr std::size_t kParallelPixels = 1 << 19;
constexpr std::size_t kRowsPerPart = 16;

// Whole-pixel window of a render: `left`, `bottom` in Core Image coordinates.
struct Window {
  long left, bottom, width, height;
};

// Copies the part of `bitmap` that falls in the window into `out` (window-sized, zeroed).
void copyWindow(const CGImage& bitmap, const Window& window, PixelBuffer& out) {
  const PixelBuffer& source = bitmap.pixels();
  for (long row = 0; row < window.height; ++row) {
    // Window row 0 is its top: Core Image y = bottom + height - 1 - row.
    const long y = window.bottom + window.height - 1 - row;
    const long sourceRow = source.height - 1 - y;
    if (sourceRow < 0 || sourceRow >= source.height) continue;
    const long x0 = std::max(0L, window.left), x1 = std::min<long>(source.width, window.left + window.width);
    if (x0 >= x1) continue;
    std::memcpy(out.row(static_cast<int>(row)) + 4 * (x0 - window.left),
                source.row(static_cast<int>(sourceRow)) + 4 * x0, static_cast<std::size_t>(x1 - x0) * 4);
  }
}

// The pixels of `image` over the window. A bitmap that exactly fills the window is shared,
// not copied.
std::shared_ptr<const PixelBuffer> render(const CIImage& image, const Window& window, std::size_t maxThreads) {
  if (image.bitmap()) {
    const CGImage& bitmap = *image.bitmap();
    if (window.left == 0 && window.bottom == 0 && static_cast<std::size_t>(window.width) == bitmap.width() &&
        static_cast<std::size_t>(window.height) == bitmap.height()) {
      return bitmap.sharedPixels();
    }
    auto out = std::make_shared<PixelBuffer>(static_cast<int>(window.width), static_cast<int>(window.height));
    copyWindow(bitmap, window, *out);
    return out;
  }
  const std::shared_ptr<const PixelBuffer> input = render(*image.input(), window, maxThreads);
  // Every byte is written by the operation, part by part on the threads that render it.
  auto out = std::make_shared<PixelBuffer>(input->width, input->height, PixelBuffer::Uninitialized{});
  const CIPixelOperation& operation = *image.operation();
  const std::size_t rowPixels = static_cast<std::size_t>(out->width);
  const std::size_t rows = static_cast<std::size_t>(out->height);
  const auto applyRows = [&](std::size_t begin, std::size_t end) {
    operation.apply(input->bytes.data() + begin * rowPixels * 4, out->bytes.data() + begin * rowPixels * 4,
                    (end - begin) * rowPixels);
  };
  if (rowPixels * rows >= kParallelPixels) {
    WorkerPool::shared().parallelFor(rows, kRowsPerPart, applyRows, maxThreads);
  } else {
    applyRows(0, rows);
  }
  return out;
}

}  // namespace

std::shared_ptr<CIContext> CIContext::make() { return std::make_shared<CIContext>(); }
std::shared_ptr<CIContext> CIContext::make(Options options) { return std::make_shared<CIContext>(options); }

CGImageRef CIContext::createCGImage(const CIImageRef& image, const Rect& rect) const {
  if (!image) return nullptr;
  const Window window{std::lround(rect.x), std::lround(rect.y), std::lround(rect.width), std::lround(rect.height)};
  if (window.width <= 0 || window.height <= 0) return nullptr;
  return std::make_shared<const CGImage>(render(*image, window, options_.maxThreads));
}

}  // namespace imaging
