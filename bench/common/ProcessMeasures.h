#pragma once
// What the benchmarks that time a first request in a child process measure about that
// process, how they start it, and how they find the widget bundle of the build they belong to.
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "foundation/Bundle.h"

namespace bench {

// User and system CPU time of every thread of this process so far, in seconds.
inline double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's peak resident memory so far, in kilobytes.
inline long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Makes the widget bundle beside this build's programs (bin/../extensions) the main bundle.
inline void useBuildBundle() {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::filesystem::path bundle = self.parent_path().parent_path() / "extensions" / "Velora-widget.bundle";
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(bundle));
}

}  // namespace bench
