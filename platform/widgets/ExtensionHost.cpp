/*
 * Holds the single registered bundle of the process behind one mutex, which each of the three
 * operations takes for its whole duration.
 */
#include "widgets/ExtensionHost.h"

#include <mutex>

namespace widgets {
namespace {
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<RegisteredBundle>& registry() {  // GUARDED_BY(registryMutex())
  static std::optional<RegisteredBundle> bundle;
  return bundle;
}
}  // namespace

void ExtensionHost::registerBundle(RegisteredBundle bundle) {
  std::lock_guard lock(registryMutex());
  registry() = std::move(bundle);
}

// Returns a copy, so the caller can evaluate the bundle's body without holding the lock, even if
// another bundle is registered meanwhile.
std::optional<RegisteredBundle> ExtensionHost::registeredBundle() {
  std::lock_guard lock(registryMutex());
  return registry();
}

void ExtensionHost::clear() {
  std::lock_guard lock(registryMutex());
  registry().reset();
}

}  // namespace widgets
