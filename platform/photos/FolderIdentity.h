#pragma once
// FolderIdentity: which folder a path named when it was taken (device and inode), so that
// work that goes on by name (a watch, an import) can tell when the name has come to mean
// another folder: the folder moved away and another one, or a link, put in its place.
#include <sys/types.h>

#include <filesystem>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace photos {

struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool throughLink = false;  // the path itself was a symbolic link to the folder
};

// The identity of the folder `path` names now; an Error when it names no folder.
VELORA_EXPORT foundation::Result<FolderIdentity> identifyFolder(const std::filesystem::path& path);

// OK while `path` names the folder `identity` was taken of, through a link only if it was one
// then; otherwise an Error saying what the path names instead.
VELORA_EXPORT foundation::Status checkSameFolder(const std::filesystem::path& path, const FolderIdentity& identity);

}  // namespace photos
