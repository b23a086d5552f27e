/*
 * Holds one process-wide photo library folder behind a mutex. The setter replaces it and the
 * getter hands out a copy made under the lock, so a caller's path is unaffected by later changes.
 */
#include "foundation/HostSettings.h"

#include <mutex>

namespace foundation {

namespace {

struct Settings {
  std::mutex mutex;
  std::filesystem::path photoLibraryFolder;  // GUARDED_BY(mutex)
};

Settings& settings() {
  static Settings instance;
  return instance;
}

}  // namespace

void HostSettings::setPhotoLibraryFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(settings().mutex);
  settings().photoLibraryFolder = folder;
}

std::filesystem::path HostSettings::photoLibraryFolder() {
  std::lock_guard lock(settings().mutex);
  return settings().photoLibraryFolder;
}

}  // namespace foundation
