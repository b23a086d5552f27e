/*
 * Reads a JSON list into names kept by position, and turns a filter's file name back into the name
 * at its number.
 */
#include "LookNames.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace opener {

std::vector<std::string> readLookNames(std::string_view table) {
  auto parsed = nlohmann::json::parse(table, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  std::vector<std::string> names;
  if (!parsed.is_array()) return names;
  for (const auto& entry : parsed) {
    const auto name = entry.is_object() ? entry.find("name") : entry.end();
    // An entry without a string name still takes its place: a name's position is its film number,
    // so dropping one would shift the later looks.
    names.push_back(entry.is_object() && name != entry.end() && name->is_string() ? name->get<std::string>() : "");
  }
  return names;
}

std::string lookTitle(const std::vector<std::string>& names, const std::string& filter) {
  constexpr std::string_view prefix = "film", suffix = ".png";
  std::string_view text = filter;
  if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
    return filter;
  text = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  std::size_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // For film7.png the digits "7" must be used up whole and lie below names.size(); film7a.png
  // gives the filter back.
  if (error != std::errc() || end != text.data() + text.size() || n >= names.size() || names[n].empty()) return filter;
  return names[n];
}

}  // namespace opener
