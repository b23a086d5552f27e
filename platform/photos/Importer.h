#pragma once
// Import: indexes the photos and videos of a folder (recursively) into a library.
//
// Several files are imported at once (ImportOptions::threads). One pass over each file: its bytes are read once, hashed
// into the asset identifier, their metadata read (dates, albums) and a derivative made (long side kDerivativeLongSide,
// EXIF orientation applied, baseline JPEG) into the library's Derivatives folder. Each file is committed on its own, so
// an import killed at any point leaves a consistent index and a second run goes on where the first stopped: a file
// indexed at the same path with the same size and modification time is "already known" without being read again, as is
// a file whose content the library already holds.
//
// Bad files are skipped with a reason and the import goes on; files that could not be
// imported for another reason (unreadable, the library cannot be written) are counted as
// failed. An asset whose original inside the folder is gone is removed with its derivative;
// a moved file keeps its asset. Symbolic links are followed only to what lies inside the
// folder. File names are taken as the file system has them, UTF-8 or not. Images: JPEG, PNG,
// HEIC/HEIF, WebP (by content); videos by extension (mp4, mov, m4v, mkv, webm, avi): size,
// date and duration only.
//
// One import of a library at a time (ImportLock): another one is refused, or waited for.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "photos/FolderIdentity.h"
#include "photos/Library.h"

namespace photos {

inline constexpr int kDerivativeLongSide = 640;  // serves 612 x 612 and 256 x 256 aspect-fit requests

struct ImportOptions {
  // Pictures with more pixels than this are skipped (their decode would not fit in memory).
  std::int64_t maxPixels = 250'000'000;
  // Files larger than this are skipped.
  std::int64_t maxFileBytes = 2'000'000'000;
  // Files imported at the same time (each decode of a large photo holds tens of MB), on the
  // imaging worker pool and the calling thread: no more than the pool's workers and one.
  std::size_t threads = 4;
  // Whether an import waits for another import of the same library to finish, or fails at once.
  bool waitForOtherImport = false;
  // When set, the folder must still be the one this identity was taken of as the import
  // starts and again before assets whose original is gone are removed: a folder moved away
  // and replaced (by another folder or a link) under the same name is an Error, not imported.
  std::optional<FolderIdentity> sameFolder;
};

enum class ImportOutcome { imported, alreadyKnown, skipped, failed };

struct ImportEvent {
  std::filesystem::path file;
  ImportOutcome outcome = ImportOutcome::skipped;
  std::string reason;           // why it was skipped or failed, or what was already known
  std::string localIdentifier;  // imported and already-known files
};

struct ImportSummary {
  std::size_t imported = 0;
  std::size_t alreadyKnown = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  std::size_t removed = 0;                // assets whose original is gone
  std::vector<ImportEvent> skippedFiles;  // skipped and failed files, in the order met
};

// Called after each file, one call at a time (from the import's worker threads): the event,
// how many files are done and how many were found.
using ImportProgress = std::function<void(const ImportEvent& event, std::size_t done, std::size_t total)>;

// Fails only when `folder` is missing or not a folder (or not ImportOptions::sameFolder), or
// another import holds the library.
VELORA_EXPORT foundation::Result<ImportSummary> importFolder(Library& library, const std::filesystem::path& folder,
                                                             const ImportOptions& options = {},
                                                             const ImportProgress& progress = {});

// One file; `file` need not lie in any particular folder. Takes no import lock: the caller
// holds it or knows no other import runs.
VELORA_EXPORT ImportEvent importFile(Library& library, const std::filesystem::path& file,
                                     const ImportOptions& options = {});

}  // namespace photos
