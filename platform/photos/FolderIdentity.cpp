/*
 * Records the device and inode behind a path and later compares a fresh lookup with them, so a
 * caller working by name notices when the name leads elsewhere.
 */
#include "photos/FolderIdentity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace photos {

namespace fs = std::filesystem;

foundation::Result<FolderIdentity> identifyFolder(const fs::path& path) {
  struct stat link {};
  struct stat folder {};
  // lstat describes the path itself, stat what it leads to; a dangling link passes the first and
  // fails the second.
  if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &folder) != 0)
    return foundation::Error{path.string() + ": " + std::strerror(errno)};
  if (!S_ISDIR(folder.st_mode)) return foundation::Error{path.string() + " is not a folder"};
  return FolderIdentity{folder.st_dev, folder.st_ino, S_ISLNK(link.st_mode)};
}

foundation::Status checkSameFolder(const fs::path& path, const FolderIdentity& identity) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) return foundation::Error{path.string() + " is gone"};
    return foundation::Error{path.string() + ": " + std::strerror(errno)};
  }
  // Comes before the inode comparison, which a new link to the very same folder would pass: a
  // folder moved away and linked from its old name is still refused.
  if (S_ISLNK(link.st_mode) && !identity.throughLink) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    return foundation::Error{path.string() + " has become a symbolic link" +
                             (ec ? std::string() : " to " + target.string()) +
                             "; it is not followed: only the folder first found there is kept current"};
  }
  struct stat folder {};
  // A link there from the start may change its target text, as long as it reaches the same inode.
  if (::stat(path.c_str(), &folder) != 0 || folder.st_dev != identity.device || folder.st_ino != identity.inode)
    return foundation::Error{path.string() +
                             " is another folder now (the first one was moved or replaced); it is not followed: "
                             "only the folder first found there is kept current"};
  return foundation::okStatus();
}

}  // namespace photos
