/*
 * Builds the link for a tap on the main widget and passes it on only if a character-level check
 * accepts it as a URL.
 */
#include "MainWidget/DeepLink.h"

#include <cctype>
#include <string_view>

#include "PhotoManager/DeepLink.h"

namespace {

bool isURLCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
  return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isSchemeCharacter(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

}  // namespace

bool parsesAsURL(const std::string& text) {
  const std::size_t colon = text.find(':');
  // The scheme must be non-empty and start with a letter, so ":x" and "1a:x" are refused.
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 0; i < colon; ++i)
    if (!isSchemeCharacter(static_cast<unsigned char>(text[i]))) return false;
  for (std::size_t i = colon; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Both digits must lie inside the text: "x:%20" passes, while "x:%2" has i + 2 = 4 = size
      // and fails.
      if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        return false;
      // Skips the two digits; the loop's own increment then moves past the last one.
      i += 2;
    } else if (!isURLCharacter(c)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> mainWidgetLink(const std::string& localIdentifier, const std::string& filterName) {
  std::string text = metodoDeepLink(localIdentifier, filterName, 0);
  // A space in the filter name, for instance, gives no link at all, as nothing is escaped here.
  if (!parsesAsURL(text)) return std::nullopt;
  return text;
}
