#include "foundation/ProcessMemory.h"

#include <malloc.h>

namespace foundation {

namespace {

// Above the largest buffer a widget request allocates (a 4 MB cube, a few MB of pixels), below
// the size where handing memory straight back to the kernel matters.
constexpr int kMapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap is given back only above this much.
constexpr int kTrimThreshold = 64 * 1024 * 1024;

}  // namespace

void keepLargeBuffersForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

}  // namespace foundation
