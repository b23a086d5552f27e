#pragma once
// How the process's allocator treats large buffers. An image process allocates and frees
// buffers of a few MB for every picture it handles (decoded photos, colour cubes, targets);
// by default each is mapped fresh and given back to the kernel when freed, so every request
// pays for faulting the same amount of memory in again (about 5 µs a page on a virtual
// machine).
namespace foundation {

// Large buffers come from the heap and freed ones stay mapped for the next request: the
// resident size stays at the high-water mark instead of shrinking after each request, and the
// peak does not grow. Affects the whole process; call it once, as the process starts its
// image work.
void keepLargeBuffersForReuse();

}  // namespace foundation
