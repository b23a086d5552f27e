/*
 * Parses the looks table without exceptions and collects one name per entry.
 */
#include "imaging/LookNames.h"

#include <nlohmann/json.hpp>

namespace imaging {

foundation::Result<std::vector<std::string>> readLookNames(std::string_view table) {
  const auto json = nlohmann::json::parse(table, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (json.is_discarded() || !json.is_array()) return foundation::Error{"not a JSON list of looks"};
  std::vector<std::string> names;
  names.reserve(json.size());
  for (const auto& entry : json) {
    const auto name = entry.is_object() ? entry.find("name") : entry.end();
    // An unusable entry still adds "", so that positions keep matching the table: the third name
    // belongs to the third entry.
    names.push_back(entry.is_object() && name != entry.end() && name->is_string() ? name->get<std::string>() : "");
  }
  return names;
}

}  // namespace imaging
