/*
 * Finds a per-user base folder from the environment or the home folder, then makes private folders
 * and files on disk. privateUserFolder joins the two halves: userFolder picks the base, and
 * makePrivateFolder walks the joined path from its root down, one component at a time. In the
 * lookups an empty path means that no location was found.
 */
#include "foundation/UserFolders.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace foundation {

namespace {

// An XDG variable holding an absolute path; empty otherwise.
std::filesystem::path absoluteVariable(const char* name) {
  const char* value = g_getenv(name);
  if (value && g_path_is_absolute(value)) return value;
  return {};
}

std::filesystem::path home() {
  const char* folder = g_get_home_dir();
  return folder && g_path_is_absolute(folder) ? std::filesystem::path(folder) : std::filesystem::path();
}

std::filesystem::path underHome(const char* relative) {
  std::filesystem::path base = home();
  // Joining onto an empty base would give the relative ".local/share", which resolves against the
  // working folder.
  return base.empty() ? base : base / relative;
}

}  // namespace

std::filesystem::path userFolder(UserFolder kind) {
  switch (kind) {
    case UserFolder::data:
      if (auto folder = absoluteVariable("XDG_DATA_HOME"); !folder.empty()) return folder;
      return underHome(".local/share");
    case UserFolder::config:
      if (auto folder = absoluteVariable("XDG_CONFIG_HOME"); !folder.empty()) return folder;
      return underHome(".config");
    case UserFolder::cache:
      if (auto folder = absoluteVariable("XDG_CACHE_HOME"); !folder.empty()) return folder;
      return underHome(".cache");
    case UserFolder::documents:
      if (auto folder = absoluteVariable("XDG_DOCUMENTS_DIR"); !folder.empty()) return folder;
      if (const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); special && *special) return special;
      return underHome("Documents");
  }
  return {};
}

Status makePrivateFolder(const std::filesystem::path& folder, const std::filesystem::path& trustedFrom) {
  const std::filesystem::path trusted = trustedFrom.lexically_normal();
  bool checking = false;
  const bool checked = !trusted.empty();
  std::filesystem::path partial;
  for (const auto& component : folder.lexically_normal()) {
    if (component.empty()) continue;  // a trailing separator
    partial /= component;
    // With `trusted` /home/u/.config and `folder` /home/u/.config/velora, the steps /, /home and
    // /home/u are only made where missing; checking starts at .config and stays on for velora.
    if (checked && !checking && partial == trusted) checking = true;
    // EEXIST also comes back for a file or a link, which is why the type is checked below.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return Error{"cannot make the folder " + partial.string() + ": " + std::strerror(errno)};
    if (!checking) continue;
    // The trusted folder itself may be a link (a ~/.config kept elsewhere); below it, a link
    // is refused like any other thing that is not a folder.
    struct stat info {};
    const bool below = partial != trusted;
    if ((below ? ::lstat(partial.c_str(), &info) : ::stat(partial.c_str(), &info)) != 0)
      return Error{"cannot use the folder " + partial.string() + ": " + std::strerror(errno)};
    if (!S_ISDIR(info.st_mode))
      return Error{"cannot use " + partial.string() +
                   (S_ISLNK(info.st_mode) ? ": it is a link" : ": it is not a folder")};
    if (info.st_uid != ::geteuid())
      return Error{"refusing the folder " + partial.string() + ": it belongs to another user (uid " +
                   std::to_string(info.st_uid) + ")"};
  }
  if (checked && !checking)
    return Error{"cannot use the folder " + folder.string() + ": it is not under " + trusted.string()};
  return okStatus();
}

Result<std::filesystem::path> privateUserFolder(UserFolder kind, const std::filesystem::path& relative) {
  std::filesystem::path base = userFolder(kind);
  // An empty base must stop here: passed on as `trustedFrom`, it would turn the checks off.
  if (base.empty()) return Error{"no home folder is known for this user"};
  // An absolute `relative` replaces the base in this join, and makePrivateFolder then fails unless
  // the result still lies under the base.
  std::filesystem::path folder = base / relative;
  VELORA_TRY(makePrivateFolder(folder, base));
  return folder;
}

Status createPrivateFile(const std::filesystem::path& file) {
  // O_EXCL makes the test and the creation one step, so a new file never has a wider mode.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    ::close(fd);
    return okStatus();
  }
  // Of two callers racing, one creates the file and the other succeeds here.
  if (errno == EEXIST) return okStatus();
  return Error{"cannot create " + file.string() + ": " + std::strerror(errno)};
}

}  // namespace foundation
