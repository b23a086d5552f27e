/*
 * Serializes JSON with spaces for indentation, leaving non-ASCII characters unescaped.
 */
#include "foundation/JsonText.h"

namespace foundation {

std::string jsonText(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace foundation
