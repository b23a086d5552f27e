#pragma once
// Questions about paths as text, answered without touching the disk.
#include <filesystem>

#include "foundation/Export.h"

namespace foundation {

// Whether `path` names something strictly inside `folder` (not the folder itself), comparing
// the two lexically: both should be absolute and normal, links already resolved if they matter.
VELORA_EXPORT bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace foundation
