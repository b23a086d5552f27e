#pragma once
// NSFileManager: the user's standard directories, app-group containers, directory creation,
// and whole-file UTF-8 text reads and atomic writes on file URLs.
//
// Locations are the user's folders (foundation/UserFolders.h), read on every call (so a test
// can point them at a temporary home):
//  - documents: the user's documents folder (not created);
//  - app-group container: velora/app-groups/<group id>/ in the user's data folder, created on
//    demand, private to the user (0700); a folder on the way that another user owns is refused.
// Thread-safe; keeps no state. No function throws; failures come back as Errors whose
// message is the text to show a person (the error's localized description).
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Result.h"
#include "foundation/URL.h"

namespace foundation {

enum NSSearchPathDirectory : int { NSDocumentDirectory = 9 };
enum NSSearchPathDomainMask : int { NSUserDomainMask = 1 };

class VELORA_EXPORT NSFileManager : public Object {
 public:
  static const std::shared_ptr<NSFileManager>& defaultManager();

  // The documents directory for (NSDocumentDirectory, NSUserDomainMask); an empty list for
  // every other pair or when no home directory is known.
  std::vector<URL> URLsForDirectory(int directory, int domainMask) const;

  // The container's root directory URL, created (with any missing parents, 0700) when it is
  // not there. None, with a diagnostic, for an identifier that is not a plain name (empty,
  // ".", "..", containing "/" or NUL) or when the directory cannot be made or is not a
  // directory of this user.
  std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(const std::string& groupIdentifier) const;

  // Creates the directory at `url` (mode 0777 less the umask). Without intermediate
  // directories its parent must exist and the call fails when anything exists at `url`
  // already; with them, missing parents are made too and an existing directory is no error.
  // Attributes are not supported.
  Status createDirectoryAtURL(const URL& url, bool withIntermediateDirectories) const;

  std::string className() const override { return "NSFileManager"; }
};

// Writes `text` to the file at `url` as UTF-8 (no byte-order mark), atomically: a reader, or
// a process killed meanwhile, sees the old content or the new one. The new file gets 0644
// less the umask.
VELORA_EXPORT Status writeStringAtomically(std::string_view text, const URL& url);

// The whole content of the file at `url`, which must be well-formed UTF-8 text.
VELORA_EXPORT Result<std::string> stringWithContentsOfURL(const URL& url);

}  // namespace foundation
