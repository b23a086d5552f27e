#pragma once
// The user's own folders, and the private folders the programs make in them.
//
// The locations are GLib's (the XDG base directories): $XDG_DATA_HOME, $XDG_CONFIG_HOME,
// $XDG_CACHE_HOME when they hold an absolute path (a relative one is ignored, as the XDG rules
// say), else ~/.local/share, ~/.config, ~/.cache under GLib's home folder (g_get_home_dir:
// $HOME, else this user's entry in the password database). Never /tmp or the working folder.
// The variables are read on every call, so a test may point them at a temporary home. The
// documents folder is $XDG_DOCUMENTS_DIR, else GLib's documents folder, else ~/Documents.
// Thread-safe.
#include <filesystem>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace foundation {

enum class UserFolder { data, config, cache, documents };

// The user's folder of `kind` (not made here). Empty only when no home folder is known.
VELORA_EXPORT std::filesystem::path userFolder(UserFolder kind);

// `relative` under the user's folder of `kind` (as "velora/conversations"), for the user's
// private data: what is missing is made with mode 0700, the base folder too when it does not
// exist yet (the XDG rules ask 0700 for it). Every folder from the base down must be a folder
// this user owns (below the base, not a link); one that is not (another user planted it) is refused with a message
// naming it. Folders that were there keep their modes.
VELORA_EXPORT Result<std::filesystem::path> privateUserFolder(UserFolder kind, const std::filesystem::path& relative);

// Makes `folder` and its missing parents with mode 0700 and checks that each folder from
// `trustedFrom` (an ancestor of `folder`, or `folder` itself) down is a folder this user
// owns, and below `trustedFrom` no link. Folders above `trustedFrom` are only made where missing; an empty
// `trustedFrom` checks nothing (a folder the user named, as a library's).
VELORA_EXPORT Status makePrivateFolder(const std::filesystem::path& folder, const std::filesystem::path& trustedFrom);

// Creates `file` empty with mode 0600 if it does not exist yet, so that a library that makes
// the file itself with its own mode (SQLite: 0644 less the umask) finds it private. An existing
// file is left as it is.
VELORA_EXPORT Status createPrivateFile(const std::filesystem::path& file);

}  // namespace foundation
