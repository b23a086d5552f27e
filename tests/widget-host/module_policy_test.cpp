// Loading the widget extension into a busy host changes nothing the host owns: its
// environment, how its memory is mapped, and how its threads allocate. Each check compares the
// host before and after it loads the real module, with several of its own threads running.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WidgetExtension.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

#if defined(SANITIZER_ALLOCATOR)
constexpr bool kGlibcArenas = false;  // the sanitizer's allocator replaces glibc's
#else
constexpr bool kGlibcArenas = true;
#endif

std::set<std::string> environment() {
  std::set<std::string> variables;
  for (char** entry = environ; *entry; ++entry) variables.insert(*entry);
  return variables;
}

// The address ranges of this process's mappings marked for transparent huge pages.
std::set<std::string> hugePageMappings() {
  std::set<std::string> marked;
  std::ifstream smaps("/proc/self/smaps");
  std::string range;
  for (std::string line; std::getline(smaps, line);) {
    const std::string first = line.substr(0, line.find(' '));
    if (first == "VmFlags:") {
      if ((line + " ").find(" hg ") != std::string::npos) marked.insert(range);
    } else if (first.find('-') != std::string::npos) {
      range = first;  // a mapping's first line: "from-to perms offset ..."
    }
  }
  return marked;
}

// How many malloc arenas (heaps) the allocator has, as malloc_info reports them.
int arenaCount() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  if (!stream) return -1;
  malloc_info(0, stream);
  std::fclose(stream);
  const std::string xml(text, size);
  std::free(text);
  int heaps = 0;
  for (std::size_t at = xml.find("<heap nr="); at != std::string::npos; at = xml.find("<heap nr=", at + 1)) ++heaps;
  return heaps;
}

// `count` threads that each allocate while all are alive, then wait until released: each
// thread meeting others in the allocator takes an arena of its own unless the process limits
// them.
class BusyThreads {
 public:
  explicit BusyThreads(int count) : started_(count + 1), release_(count + 1), blocks_(count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, i] {
        blocks_[i] = std::malloc(4096);  // kept where the compiler cannot drop it
        started_.arrive_and_wait();
        release_.arrive_and_wait();
        std::free(blocks_[i]);
      });
    }
    started_.arrive_and_wait();
  }
  ~BusyThreads() {
    release_.arrive_and_wait();
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::barrier<> started_, release_;
  std::vector<void*> blocks_;
  std::vector<std::thread> threads_;
};

TEST(ModulePolicy, LoadingTheWidgetExtensionLeavesTheHostsProcessAsItWas) {
  BusyThreads hostThreads(8);
  const auto environmentBefore = environment();
  const auto hugeBefore = hugePageMappings();
  const int arenasBefore = arenaCount();
  if (kGlibcArenas) {
    ASSERT_GT(arenasBefore, 1) << "the host's threads should have arenas of their own already";
  }

  auto extension = hostcore::loadWidgetExtension(WIDGET_MODULE);
  ASSERT_TRUE(extension.ok()) << extension.error().message;
  ASSERT_FALSE(extension->widgets().empty());

  std::vector<std::string> changed;  // variables added, removed or given another value
  const auto environmentAfter = environment();
  std::set_symmetric_difference(environmentBefore.begin(), environmentBefore.end(), environmentAfter.begin(),
                                environmentAfter.end(), std::back_inserter(changed));
  EXPECT_TRUE(changed.empty()) << "changed in the environment: " << testing::PrintToString(changed);
  EXPECT_EQ(hugePageMappings(), hugeBefore);
  // Threads the host starts now still get arenas of their own, as they did before. More of
  // them than there are arenas, so that some need a new one even when every arena the process
  // has is free for reuse; short of glibc's limit of 8 arenas a processor.
  const int arenaLimit = 8 * static_cast<int>(std::thread::hardware_concurrency());
  if (!kGlibcArenas || arenasBefore >= arenaLimit) return;
  BusyThreads laterThreads(arenasBefore + 1);
  EXPECT_GT(arenaCount(), arenasBefore);
}

}  // namespace
