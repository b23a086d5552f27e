#pragma once
// Settings a host hands to the platform layers that serve the extension it runs, instead of
// changing the environment of its running process. The host sets them before it loads the
// extension (at the latest before the extension's first request); the layers read them when
// they need them. Thread-safe.
#include <filesystem>

#include "foundation/Export.h"

namespace foundation {

class VELORA_EXPORT HostSettings {
 public:
  // The photo library folder the extension's photo layer opens (PHPhotoLibrary), in place of
  // the default one ($VELORA_PHOTO_LIBRARY, else the user's). Empty: the default.
  static void setPhotoLibraryFolder(const std::filesystem::path& folder);
  static std::filesystem::path photoLibraryFolder();
};

}  // namespace foundation
