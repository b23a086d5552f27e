#pragma once
// How the process's allocator treats the buffers of image work. An image process allocates and
// frees buffers of a few MB for every picture it handles (decoded photos, colour cubes,
// targets). By default each is mapped fresh and given back to the kernel when freed, and fresh
// memory is faulted in 4 KB at a time, so every request pays for faulting its buffers in again
// (about 5 µs a page on a virtual machine).
#include <cstddef>

namespace foundation {

// About what one widget request needs at once (a photo, a LUT, its 4 MB cube and the kernel).
inline constexpr std::size_t kDefaultHugeHeapBytes = 16u * 1024 * 1024;

// Tunes the process's allocator for image buffers; call it once, as the process starts its
// image work (before its request threads start). Affects the whole process:
//   - large buffers come from the heap, and freed ones stay mapped for the next request: the
//     resident size stays at the high-water mark instead of shrinking after each request;
//   - every thread allocates from that one heap (glibc's per-thread arenas are turned off);
//   - the next `hugeBytes` of the heap are marked for transparent huge pages where the system
//     grants them on request, so the first buffers are faulted in 2 MB at a time. Nothing is
//     touched by the call: resident memory grows only as buffers are used, in 2 MB steps there.
// Without glibc (or under a sanitizer's allocator) it does nothing.
void tuneHeapForImageBuffers(std::size_t hugeBytes = kDefaultHugeHeapBytes);

}  // namespace foundation
