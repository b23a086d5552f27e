/*
 * Holds an exclusive flock on a file in the library's folder for as long as the returned object
 * keeps the descriptor open.
 */
#include "photos/ImportLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace photos {

foundation::Result<ImportLock> ImportLock::take(const std::filesystem::path& folder, Wait wait) {
  std::filesystem::path file = folder / kFileName;
  // O_CLOEXEC keeps an exec'd program from inheriting the descriptor and so holding the lock
  // beyond this object's life.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return foundation::Error{"cannot lock the photo library for import: " + file.string() + ": " +
                             std::strerror(errno)};
  int operation = LOCK_EX | (wait == Wait::no ? LOCK_NB : 0);
  int rc;
  while ((rc = ::flock(fd, operation)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
      return foundation::Error{"another import into the photo library " + folder.string() +
                               " is running; try again when it has finished"};
    return foundation::Error{"cannot lock the photo library for import: " + file.string() + ": " +
                             std::strerror(error)};
  }
  return ImportLock(fd);
}

ImportLock::~ImportLock() {
  // A moved-from object holds -1, so only the final owner's close releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace photos
