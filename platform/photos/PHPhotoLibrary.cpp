/*
 * Keeps the process's one open photo library and decides which folder it comes from. The choice,
 * the open handle and the folders already reported sit in a single State behind a mutex.
 * currentLibrary opens on demand, and authorizationStatus and fetchCount go through it, then use
 * the returned pointer after the lock is released.
 */
#include "photos/PHPhotoLibrary.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "foundation/HostSettings.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/UserFolders.h"
#include "photos/Library.h"

namespace photos {

namespace fs = std::filesystem;

namespace {

struct State {
  foundation::Mutex mutex;
  fs::path chosen GUARDED_BY(mutex);  //; empty: the host or the environment decides
  fs::path openPath GUARDED_BY(mutex);
  std::shared_ptr<Library> library GUARDED_BY(mutex);
  bool triedOpen GUARDED_BY(mutex) = false;
  std::set<std::string> reported GUARDED_BY(mutex);  // folders already diagnosed
};

State& state() {
  static State instance;
  return instance;
}

// The folder set by the program wins, then the host's, then the default. It is worked out on each
// call, so a changed host setting or environment is noticed.
fs::path pathInUse(const State& s) REQUIRES(s.mutex) {
  if (!s.chosen.empty()) return s.chosen;
  if (fs::path fromHost = foundation::HostSettings::photoLibraryFolder(); !fromHost.empty()) return fromHost;
  return PHPhotoLibrary::defaultLibraryPath();
}

}  // namespace

fs::path PHPhotoLibrary::defaultLibraryPath() {
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("VELORA_PHOTO_LIBRARY"); env && *env) return env;
  return foundation::userFolder(foundation::UserFolder::data) / "velora" / "Photos Library";
}

void PHPhotoLibrary::setLibraryPath(const fs::path& folder) {
  auto& s = state();
  foundation::MutexLock lock(s.mutex);
  // An empty folder hands the choice back to the host or the environment. Callers still holding
  // the old library keep it alive until they let go.
  s.chosen = folder;
  s.library.reset();
  s.triedOpen = false;
}

fs::path PHPhotoLibrary::libraryPath() {
  auto& s = state();
  foundation::MutexLock lock(s.mutex);
  return pathInUse(s);
}

std::shared_ptr<Library> PHPhotoLibrary::currentLibrary() {
  auto& s = state();
  foundation::MutexLock lock(s.mutex);
  // Comparing this path with openPath below makes a changed folder reopen even without
  // setLibraryPath.
  fs::path path = pathInUse(s);
  // A library that could not be opened is looked for again next time: an import may make it.
  if (s.triedOpen && path == s.openPath && s.library) return s.library;
  s.openPath = path;
  s.triedOpen = true;
  auto opened = Library::open(path, Library::OpenMode::existingUnchecked);
  if (opened) {
    s.library = *opened;
  } else {
    // Drops a library opened from an earlier folder, which would otherwise be returned for this
    // one. Each call tries again, but insert succeeds once per folder, so the log gets one line
    // for it.
    s.library.reset();
    if (s.reported.insert(path.string()).second)
      foundation::Log::diagnostic("photos: " + opened.error().message + "; the library reads as empty");
  }
  return s.library;
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() {
  auto library = currentLibrary();
  // No library and an unreadable status both give 0, which the fetches treat as no access.
  if (!library) return static_cast<PHAuthorizationStatus>(0);
  auto status = library->authorizationStatus();
  if (!status) {
    foundation::Log::diagnostic("photos: " + status.error().message);
    return static_cast<PHAuthorizationStatus>(0);
  }
  return static_cast<PHAuthorizationStatus>(*status);
}

std::uint64_t PHPhotoLibrary::fetchCount() {
  auto library = currentLibrary();
  return library ? library->fetchCount() : 0;
}

}  // namespace photos
