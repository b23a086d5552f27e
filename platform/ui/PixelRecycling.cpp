#include "ui/PixelRecycling.h"

#include <mutex>

namespace ui {
namespace {

// Smaller buffers are cheap to make, and larger ones too much to hold on to between uses
// (a tablet's canvas is over 100 MB): only those between are kept.
constexpr std::size_t kSmallestKept = 4u << 20;
constexpr std::size_t kLargestKept = 32u << 20;

struct Kept {
  std::mutex mutex;
  std::unique_ptr<imaging::PixelBuffer> buffer;  // GUARDED_BY(mutex)
};
Kept& kept() {
  static Kept* k = new Kept;  // never destroyed: images may be let go during exit
  return *k;
}

void keep(std::unique_ptr<imaging::PixelBuffer> buffer) {
  if (!buffer || buffer->bytes.size() < kSmallestKept || buffer->bytes.size() > kLargestKept) return;
  auto& k = kept();
  std::unique_lock lock(k.mutex);
  std::swap(k.buffer, buffer);
  lock.unlock();  // the one kept before is freed outside the lock
}

}  // namespace

std::unique_ptr<imaging::PixelBuffer> takePixelBuffer(int w, int h, bool& recycled) {
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  std::unique_ptr<imaging::PixelBuffer> buffer;
  {
    auto& k = kept();
    std::lock_guard lock(k.mutex);
    if (k.buffer && k.buffer->bytes.size() == bytes) buffer = std::move(k.buffer);
  }
  recycled = buffer != nullptr;
  if (!buffer) return std::make_unique<imaging::PixelBuffer>(w, h);
  buffer->width = w;
  buffer->height = h;
  return buffer;
}

std::shared_ptr<const imaging::PixelBuffer> shareRecycled(std::unique_ptr<imaging::PixelBuffer> buffer) {
  return std::shared_ptr<const imaging::PixelBuffer>(buffer.release(), [](const imaging::PixelBuffer* p) {
    keep(std::unique_ptr<imaging::PixelBuffer>(const_cast<imaging::PixelBuffer*>(p)));
  });
}

}  // namespace ui
