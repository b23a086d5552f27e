/*
 * Reads the looks table into a list whose index is the look's number.
 */
#include "LookNames.h"

#include <nlohmann/json.hpp>

#include "foundation/AtomicFile.h"

namespace lut {

using foundation::Error;

foundation::Result<std::vector<std::string>> readLookNames(const std::filesystem::path& table) {
  VELORA_TRY(auto text, foundation::readWholeFile(table, 16 << 20));
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (json.is_discarded() || !json.is_array()) return Error{table.string() + ": not a JSON list of looks"};
  std::vector<std::string> names;
  for (const auto& entry : json) {
    const auto name = entry.is_object() ? entry.find("name") : entry.end();
    // An entry that is no object, or whose name is no string, still adds "", so later names keep
    // their numbers: [{"name": "A"}, 5, {"name": "B"}] gives "A", "", "B".
    names.push_back(entry.is_object() && name != entry.end() && name->is_string() ? name->get<std::string>() : "");
  }
  return names;
}

}  // namespace lut
