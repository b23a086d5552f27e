/*
 * Builds file URLs in one normal form and prints them percent-encoded. A non-empty URL is made by
 * fileURLWithPath, so spellings such as /a/./b and /a/b compare equal when their directory flags
 * match; absoluteString puts the trailing slash back.
 */
#include "foundation/URL.h"

#include <cstdio>

namespace foundation {

namespace {

bool keepsAsIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

URL URL::fileURLWithPath(const std::filesystem::path& path, bool isDirectory) {
  URL url;
  if (path.empty()) return url;
  std::error_code ignored;
  std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, ignored);
  // "/a/x/../b/" normalises to "/a/b/" and the loop below leaves "/a/b"; the root "/" is kept.
  url.path_ = absolute.lexically_normal();
  // A trailing separator is carried by isDirectory_, not by the path.
  std::string text = url.path_.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  url.path_ = text;
  url.isDirectory_ = isDirectory;
  return url;
}

URL URL::URLByAppendingPathComponent(const std::string& component, bool isDirectory) const {
  if (isEmpty()) return URL();
  return fileURLWithPath(path_ / component, isDirectory);
}

std::string URL::absoluteString() const {
  if (isEmpty()) return "";
  std::string out = "file://";
  // Works on bytes, so é in UTF-8 becomes %C3%A9. A negative signed char would widen to a number
  // with more than two hex digits.
  for (unsigned char c : path_.string()) {
    if (keepsAsIs(c)) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  // The root already ends in a slash, so it gets no second one here.
  if (isDirectory_ && out.back() != '/') out += '/';
  return out;
}

std::string describe(const std::vector<URL>& urls) {
  std::string out = "[";
  for (std::size_t i = 0; i < urls.size(); ++i) {
    if (i) out += ", ";
    out += urls[i].absoluteString();
  }
  return out + "]";
}

}  // namespace foundation
