#pragma once
// The looks' names from the looks table (the JSON list the bundle's LUT images are made from:
// entry n is film<n>.png), for captions.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Result.h"

namespace lut {

// The "name" of every entry, in bundle order; an entry without one gives "". Errors name the
// file and what is wrong with it. Comments (// to the end of a line) are allowed.
foundation::Result<std::vector<std::string>> readLookNames(const std::filesystem::path& table);

}  // namespace lut
