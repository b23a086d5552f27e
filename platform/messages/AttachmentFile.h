#pragma once
// How a conversation keeps an attachment: an unchanging file of its own in the conversation
// folder, made at the moment of insertion, whose content is on disk once it is placed.
#include <filesystem>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace messages {

// Puts the content `source` has now at `target`, for good: later changes to `source` do
// not reach `target`.
//  - A regular file of the process's temporary directory (foundation::NSTemporaryDirectory)
//    is hard-linked when both lie on one filesystem, and the shared file is made read-only
//    for its owner alone (0400). Those are the process's scratch files, replaced whole by
//    rename (never written in place), so the link keeps the content it was made with.
//  - Anything else, or when the link cannot be made (another filesystem), is copied to a
//    temporary name beside `target` (mode 0600), synced and renamed.
// The file's data is synced; a linked file's new name in `target`'s directory is not (see
// syncDirectory). Errors name the file and the reason; on error `target` is left as it was.
VELORA_EXPORT foundation::Status placeAttachment(const std::filesystem::path& source,
                                                 const std::filesystem::path& target);

// Syncs `directory`, so that names added to it, renamed or linked into it survive a crash.
VELORA_EXPORT foundation::Status syncDirectory(const std::filesystem::path& directory);

}  // namespace messages
