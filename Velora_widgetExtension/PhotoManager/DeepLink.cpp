/*
 * Builds deep links, checks whether they can serve as URLs and splits them back into named fields.
 * Building and parsing mirror each other: the scheme goes in front and underscores separate three
 * fields, so a change to the format must be made on both sides. The URL check guards just the
 * outgoing direction; parsing accepts any text that yields enough parts.
 */
#include "PhotoManager/DeepLink.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "foundation/Log.h"

namespace {

constexpr std::string_view kScheme = "Velora://";

// The parameter is unsigned because std::isalnum is undefined for negative values, which a plain
// char may hold for non-ASCII bytes. The percent sign is left out of the list because parsesAsURL
// checks it together with its two digits.
bool isURLCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
  return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isSchemeCharacter(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

// `text` with every occurrence of `part` removed, scanning once from the left: what is left
// after a removal is not searched again for a part that the removal brought together.
std::string withoutEvery(std::string_view text, std::string_view part) {
  std::string result;
  result.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, from)) {
    result.append(text, from, at - from);
    from = at + part.size();
  }
  result.append(text, from);
  return result;
}

// Split at every underscore, keeping empty parts.
std::vector<std::string> splitAtUnderscores(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find('_'); at != std::string_view::npos; at = text.find('_', from)) {
    parts.emplace_back(text.substr(from, at - from));
    from = at + 1;
  }
  // The tail is added even when empty, so the result has one part more than there are underscores:
  // "" gives one part and "A_" gives two.
  parts.emplace_back(text.substr(from));
  return parts;
}

std::string describe(const std::map<std::string, std::string>& dictionary) {
  std::string text = "[";
  bool first = true;
  for (const auto& [key, value] : dictionary) {
    text += (first ? "\"" : ", \"") + key + "\": \"" + value + "\"";
    first = false;
  }
  return text + "]";
}

}  // namespace

std::string metodoDeepLink(const std::string& localIdentifier, const std::string& filterName, long index) {
  return std::string(kScheme) + localIdentifier + "_" + filterName + "_" + std::to_string(index);
}

bool parsesAsURL(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 0; i < colon; ++i)
    if (!isSchemeCharacter(static_cast<unsigned char>(text[i]))) return false;
  for (std::size_t i = colon; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Both digits must lie inside the text: in "a:%20" the percent sign is at 2 and the last
      // digit at 4, below the size of 5, while "a:%2" fails.
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        return false;
      // Skips the two digits; the loop's own increment then moves past the second one.
      i += 2;
    } else if (!isURLCharacter(c)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> deepLinkURL(const std::string& localIdentifier, const std::string& filterName, long index) {
  std::string text = metodoDeepLink(localIdentifier, filterName, index);
  // Since nothing is escaped, a space in either field makes the check fail and the result is
  // empty.
  if (!parsesAsURL(text)) return std::nullopt;
  return text;
}

std::map<std::string, std::string> parseDeepLink(const std::string& stringaURL) {
  std::string stripped = withoutEvery(stringaURL, kScheme);
  foundation::logLine("metodoPulisciURL \n - url passato", stringaURL);
  foundation::logLine("stringa senza prefisso", stripped);
  std::vector<std::string> parts = splitAtUnderscores(stripped);
  foundation::logLine("array stringhe :\n", parts);
  if (parts.size() < 3) {
    foundation::logLine("dizionario da url non riempito #ERROR");
    return {};
  }
  std::map<std::string, std::string> result = {
      {"localIdentifier", parts[0]}, {"filter", parts[1]}, {"imageIndex", parts[2]}};
  foundation::logLine("dizionario da url", describe(result));
  return result;
}
