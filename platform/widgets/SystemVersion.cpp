/*
 * Keeps one process-wide major version in an atomic, which may be read and set from different
 * threads. A rejected value returns before the store, so readers keep the previous one.
 */
#include "widgets/SystemVersion.h"

#include <atomic>
#include <string>

namespace widgets {
namespace {
std::atomic<int>& current() {
  static std::atomic<int> version{kDefaultSystemVersion};
  return version;
}
}  // namespace

int systemVersion() { return current().load(); }

foundation::Status setSystemVersion(int majorVersion) {
  if (majorVersion < kOldestSystemVersion)
    return foundation::Error{"system version " + std::to_string(majorVersion) + " is not supported; use " +
                             std::to_string(kOldestSystemVersion) + " or later"};
  current().store(majorVersion);
  return foundation::okStatus();
}

// With 17 stored, 17.0 gives true and 17.1 false, since only the major version is kept.
bool systemVersionAtLeast(double version) { return static_cast<double>(systemVersion()) >= version; }

}  // namespace widgets
