#pragma once
// The one way hosts and tools write JSON for people and programs to read.
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/Export.h"

namespace foundation {

// `value` as JSON text (indented by `indent` blanks per level, or on one line when negative).
// Bytes in strings and keys that are not UTF-8 come out as U+FFFD, so any text can be
// written; nothing throws.
VELORA_EXPORT std::string jsonText(const nlohmann::json& value, int indent = -1);

}  // namespace foundation
