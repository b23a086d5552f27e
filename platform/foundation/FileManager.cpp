/*
 * Turns the file operations of the platform layer into results whose errors are sentences a person
 * can read. Folder lookups ask for the user's folders on every call, and text is written through
 * the atomic writer and read straight from a descriptor. System error codes pass through one
 * shared table of phrases, so that the same cause reads alike in different messages.
 */
#include "foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/UTF8.h"
#include "foundation/UserFolders.h"

namespace foundation {

namespace {

// The group identifier becomes a single path component, so a separator or a dot name would lead
// out of the app-groups folder. The length limit counts bytes, not characters.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= 255;
}

std::string fileName(const URL& url) { return url.path().filename().string(); }

// Each phrase has to complete a sentence after "because".
std::string reason(int error) {
  switch (error) {
    case ENOENT:
      return "there is no such file";
    case EACCES:
    case EPERM:
      return "you don't have permission";
    case EISDIR:
      return "it is a folder";
    case ENOSPC:
      return "there is no space left on the disk";
    case EROFS:
      return "the disk is read-only";
    default:
      return std::strerror(error);
  }
}

}  // namespace

const std::shared_ptr<NSFileManager>& NSFileManager::defaultManager() {
  static const std::shared_ptr<NSFileManager> manager = std::make_shared<NSFileManager>();
  return manager;
}

std::vector<URL> NSFileManager::URLsForDirectory(int directory, int domainMask) const {
  // The mask is tested for one bit, so a mask of 3 is accepted while 2 gives an empty list.
  if (directory != NSDocumentDirectory || !(domainMask & NSUserDomainMask)) return {};
  std::filesystem::path documents = userFolder(UserFolder::documents);
  if (documents.empty()) return {};
  return {URL::fileURLWithPath(documents, true)};
}

std::optional<URL> NSFileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& groupIdentifier) const {
  if (!isPlainName(groupIdentifier)) {
    Log::diagnostic("app groups: \"" + groupIdentifier + "\" is not a valid group identifier");
    return std::nullopt;
  }
  auto container =
      privateUserFolder(UserFolder::data, std::filesystem::path("velora") / "app-groups" / groupIdentifier);
  if (!container) {
    Log::diagnostic("app groups: no container for " + groupIdentifier + ": " + container.error().message);
    return std::nullopt;
  }
  return URL::fileURLWithPath(*container, true);
}

Status NSFileManager::createDirectoryAtURL(const URL& url, bool withIntermediateDirectories) const {
  if (url.isEmpty()) return Error{"The folder could not be created because no location was given."};
  const std::filesystem::path& path = url.path();
  if (withIntermediateDirectories) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // When creation fails, the second test is not run and cannot overwrite the error. An empty
    // error here therefore means that the path exists but is no directory, which selects the other
    // message.
    if (error || !std::filesystem::is_directory(path, error))
      return Error{"The folder \"" + fileName(url) + "\" could not be created" +
                   (error ? ": " + error.message() : std::string(" because a file with that name already exists")) +
                   "."};
    return okStatus();
  }
  if (mkdir(path.c_str(), 0777) != 0) {
    // errno is copied first because building the message may change it.
    int saved = errno;
    if (saved == EEXIST)
      return Error{"The folder \"" + fileName(url) +
                   "\" could not be created because something with that name already exists."};
    return Error{"The folder \"" + fileName(url) + "\" could not be created because " + reason(saved) + "."};
  }
  return okStatus();
}

Status writeStringAtomically(std::string_view text, const URL& url) {
  if (url.isEmpty()) return Error{"The file could not be saved because no location was given."};
  Status written = writeFileAtomically(url.path(), text, 0644);
  if (!written) {
    return Error{"The file \"" + fileName(url) + "\" could not be saved (" + written.error().message + ")."};
  }
  return okStatus();
}

Result<std::string> stringWithContentsOfURL(const URL& url) {
  if (url.isEmpty()) return Error{"The file could not be opened because no location was given."};
  int fd = open(url.path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int saved = errno;
    return Error{"The file \"" + fileName(url) + "\" could not be opened because " + reason(saved) + "."};
  }
  std::string content;
  char buffer[16384];
  for (;;) {
    // A read may return less than the buffer holds, so only 0 marks the end. A folder can be
    // opened read-only and fails here instead, with EISDIR.
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal that interrupts the read before any data arrived is no failure; the same read is
      // tried again.
      if (errno == EINTR) continue;
      // Saved before close(), which can set errno itself.
      int saved = errno;
      close(fd);
      return Error{"The file \"" + fileName(url) + "\" could not be read because " + reason(saved) + "."};
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // Checked on the whole content, since a character of several bytes may be split between two
  // reads.
  if (!isValidUTF8(content))
    return Error{"The file \"" + fileName(url) + "\" could not be opened because its content is not UTF-8 text."};
  return content;
}

}  // namespace foundation
