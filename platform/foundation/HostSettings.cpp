/*
 * Keeps the host's settings in one object for the whole process; the setter and the getter both
 * hold its mutex while they copy the path, so no reader sees a half-written one.
 */
#include "foundation/HostSettings.h"

#include <mutex>

#include "foundation/ThreadAnnotations.h"

namespace foundation {

namespace {

struct Settings {
  Mutex mutex;
  std::filesystem::path photoLibraryFolder GUARDED_BY(mutex);
};

Settings& settings() {
  static Settings instance;
  return instance;
}

}  // namespace

void HostSettings::setPhotoLibraryFolder(const std::filesystem::path& folder) {
  MutexLock lock(settings().mutex);
  settings().photoLibraryFolder = folder;
}

std::filesystem::path HostSettings::photoLibraryFolder() {
  MutexLock lock(settings().mutex);
  return settings().photoLibraryFolder;
}

}  // namespace foundation
