/*
 * Keeps one bundle slot for the whole process, which every public call reaches only while holding
 * the registry's mutex.
 */
#include "widgets/ExtensionHost.h"

#include "foundation/ThreadAnnotations.h"

namespace widgets {
namespace {
foundation::Mutex& registryMutex() {
  static foundation::Mutex mutex;
  return mutex;
}
std::optional<RegisteredBundle>& registry() REQUIRES(registryMutex()) {
  static std::optional<RegisteredBundle> bundle;
  return bundle;
}
}  // namespace

void ExtensionHost::registerBundle(RegisteredBundle bundle) {
  foundation::MutexLock lock(registryMutex());
  registry() = std::move(bundle);
}

std::optional<RegisteredBundle> ExtensionHost::registeredBundle() {
  foundation::MutexLock lock(registryMutex());
  // The copy is made before the lock is released, so a later registerBundle or clear does not
  // change what the caller holds.
  return registry();
}

void ExtensionHost::clear() {
  foundation::MutexLock lock(registryMutex());
  registry().reset();
}

}  // namespace widgets
