#pragma once
// PHPhotoLibrary: which library this process uses, and its authorization status.
//
// The library is, in this order: the folder set with setLibraryPath(), else the folder the
// host set for its extension (foundation::HostSettings; hosts pass --library), else
// $VELORA_PHOTO_LIBRARY, else "velora/Photos Library" in the user's data folder
// (foundation::userFolder: $XDG_DATA_HOME, else ~/.local/share). A missing folder or one
// that is no library behaves as an empty library with status 0, and says why once on the
// diagnostic channel. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/Export.h"

namespace photos {

class Library;

// Any stored integer comes back as it is; callers decide what an unknown value means.
enum PHAuthorizationStatus : int {
  PHAuthorizationStatusNotDetermined = 0,
  PHAuthorizationStatusRestricted = 1,
  PHAuthorizationStatusDenied = 2,
  PHAuthorizationStatusAuthorized = 3,
  PHAuthorizationStatusLimited = 4,
};

class VELORA_EXPORT PHPhotoLibrary {
 public:
  // The stored status of the current library; 0 when there is none.
  static PHAuthorizationStatus authorizationStatus();

  // Uses `folder` from now on; an empty path goes back to the host's or the environment's choice.
  static void setLibraryPath(const std::filesystem::path& folder);
  // The folder the process uses now.
  static std::filesystem::path libraryPath();
  // The folder chosen by the environment alone (no setLibraryPath, no host setting).
  static std::filesystem::path defaultLibraryPath();

  // The open library, or null when the folder holds none. Opened on first use and kept.
  static std::shared_ptr<Library> currentLibrary();

  // Asset fetches the current library served since it was opened (tests and diagnostics).
  static std::uint64_t fetchCount();
};

}  // namespace photos
