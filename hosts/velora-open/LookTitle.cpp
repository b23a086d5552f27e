/*
 * Turns a film<n>.png file name into entry n of the look names, or hands it back unchanged.
 */
#include "LookTitle.h"

#include <charconv>
#include <string_view>

namespace opener {

std::string lookTitle(const std::vector<std::string>& names, const std::string& filter) {
  constexpr std::string_view prefix = "film", suffix = ".png";
  std::string_view text = filter;
  // Prefix and suffix take eight characters, so "film.png" leaves no digits and comes back as it
  // is.
  if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
    return filter;
  text = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  std::size_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n >= names.size() || names[n].empty()) return filter;
  return names[n];
}

}  // namespace opener
