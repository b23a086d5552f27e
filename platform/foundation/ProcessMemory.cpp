#include "foundation/ProcessMemory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELORA_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELORA_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VELORA_SANITIZER_ALLOCATOR)
#define VELORA_TUNES_GLIBC_HEAP 1
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace foundation {

#if defined(VELORA_TUNES_GLIBC_HEAP)

namespace {

// Above the largest buffer a widget request allocates (a 4 MB cube, a few MB of pixels), below
// the size where handing memory straight back to the kernel matters.
constexpr int kMapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap is given back only above this much.
constexpr int kTrimThreshold = 64 * 1024 * 1024;
constexpr std::uintptr_t kHugePage = 2u * 1024 * 1024;

// The part of the heap below the first huge page, kept allocated (and never touched) so that
// the buffers allocated next start on it. Reachable, so leak checkers do not count it.
void* belowHugePages = nullptr;

}  // namespace

void tuneHeapForImageBuffers(std::size_t hugeBytes) {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_ARENA_MAX, 1);
  if (hugeBytes < kHugePage || hugeBytes >= static_cast<std::size_t>(kMapThreshold) || belowHugePages) return;
  // A block from the top of the heap, marked and freed at once: it becomes the heap's free top
  // again (the trim threshold is above it), untouched, and later buffers are carved from it.
  void* block = std::malloc(hugeBytes);
  if (!block) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + hugeBytes) & ~(kHugePage - 1);
  const bool marked = end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
  std::free(block);
  // The allocator's chunk header takes about 16 bytes before the next buffer's first byte.
  constexpr std::uintptr_t kHeader = 64;
  if (marked && begin - start > kHeader) belowHugePages = std::malloc(begin - start - kHeader);
}

#else

void tuneHeapForImageBuffers(std::size_t) {}

#endif

}  // namespace foundation
