/*
 * Turns a map of keyed values into JSON text and back. Values are checked on the way in by
 * encode(), so archivedData() can write the map out as it stands, while fromArchivedData() fills a
 * new coder from parsed text.
 */
#include "intents/Coder.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonText.h"

namespace intents {
namespace {

// Recurses through containers, so one object or error at any depth refuses the whole value.
bool archivable(const foundation::Value& value) {
  using Kind = foundation::Value::Kind;
  switch (value.kind()) {
    case Kind::object:
    case Kind::error:
      return false;
    case Kind::array:
      for (const auto& item : *value.asArray())
        if (!archivable(item)) return false;
      return true;
    case Kind::dictionary:
      for (const auto& [key, item] : *value.asDictionary())
        if (!archivable(item)) return false;
      return true;
    default:
      return true;
  }
}

}  // namespace

foundation::Result<NSCoder> NSCoder::fromArchivedData(std::string_view data) {
  // The last argument turns exceptions off; malformed text gives a discarded value instead.
  auto json = nlohmann::json::parse(data, nullptr, false);
  if (json.is_discarded()) return foundation::Error{"the archive is not valid JSON"};
  if (!json.is_object()) return foundation::Error{"the archive is not a keyed archive (a JSON object)"};
  NSCoder coder;
  for (const auto& [key, item] : json.items()) coder.values_.emplace(key, foundation::Value::fromJson(item));
  return coder;
}

bool NSCoder::encode(const std::string& key, const foundation::Value& value) {
  // Tested before the map is touched, so a refused value leaves the key's earlier one in place.
  if (!archivable(value)) return false;
  values_[key] = value;
  return true;
}

std::optional<foundation::Value> NSCoder::decode(const std::string& key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string NSCoder::archivedData() const {
  // Starts as an object so that an empty coder gives {} and not null, which fromArchivedData()
  // would reject.
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values_) json[key] = value.toJson();
  return foundation::jsonText(json);
}

}  // namespace intents
