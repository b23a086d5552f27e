// The image-buffer heap policy, checked in a child process (it changes the whole process):
// the call touches nothing, a buffer allocated next on another thread lands in the part marked
// for huge pages, and a freed large buffer stays mapped for the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/ProcessMemory.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// This process's resident memory in kB, read without allocating (an allocation made after the
// call would itself make the first huge page resident).
long residentKilobytes() {
  char text[128] = {};
  const int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  long size = 0, resident = 0;
  if (got <= 0 || std::sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The VmFlags of the mapping holding `address` ("" when none does).
std::string flagsOfMappingAt(const void* address) {
  const auto target = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find('-') < 17) {
      inside = from <= target && target < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::fflush(stderr);
  _exit(1);
}

void checkTheHeapPolicy() {
  const long before = residentKilobytes();
  foundation::tuneHeapForImageBuffers(16u * 1024 * 1024);
  const long after = residentKilobytes();
  if (before < 0 || after - before > 1024) fail("the call made " + std::to_string(after - before) + " kB resident");

  // A 4 MB buffer, as a request thread would allocate its colour cube.
  char* buffer = nullptr;
  std::thread([&] { buffer = static_cast<char*>(std::malloc(4u * 1024 * 1024)); }).join();
  if (!buffer) fail("no buffer");
  std::memset(buffer, 1, 4u * 1024 * 1024);
  const std::string flags = flagsOfMappingAt(buffer + 2u * 1024 * 1024);
  if (flags.find(" hg") == std::string::npos) fail("the buffer's mapping is not marked for huge pages: " + flags);

  // Freed, it stays mapped: the next buffer of that size takes the same memory, so writing it
  // makes nothing more resident.
  std::free(buffer);
  const long beforeNext = residentKilobytes();
  char* next = static_cast<char*>(std::malloc(4u * 1024 * 1024));
  if (!next) fail("no second buffer");
  std::memset(next, 2, 4u * 1024 * 1024);
  const long grown = residentKilobytes() - beforeNext;
  if (grown > 256) fail("the second buffer made " + std::to_string(grown) + " kB more resident");
  std::free(next);
  _exit(0);
}

TEST(ProcessMemory, ImageBuffersGoToHugePagesOnEveryThreadAndStayForReuse) {
#if defined(SANITIZER_ALLOCATOR)
  GTEST_SKIP() << "the sanitizer's allocator replaces the one this policy tunes";
#endif
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  if (!enabled) GTEST_SKIP() << "this kernel has no transparent huge pages";
  EXPECT_EXIT(checkTheHeapPolicy(), testing::ExitedWithCode(0), "");
}

}  // namespace
