#pragma once
// The names people know the looks by. The looks table is the JSON list the bundle's LUT images
// are made from, entry n becoming film<n>.png; the programs that caption or title a look read
// it (from a file, or from a copy in their resources). Thread-safe: no state.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace imaging {

// The "name" of every entry of `table`, in bundle order; an entry without a string "name" gives
// "". Comments (// to the end of a line) are allowed. Text that is no JSON list is an error.
VELORA_EXPORT foundation::Result<std::vector<std::string>> readLookNames(std::string_view table);

}  // namespace imaging
