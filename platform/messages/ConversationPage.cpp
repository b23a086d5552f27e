/*
 * Builds the HTML page that lists a conversation's attachments and writes it to the folder. The
 * page is made whole from the given list each time, with nothing read back from an earlier one.
 * File names go in through two escapes, one for links and one for text.
 */
#include "messages/ConversationPage.h"

#include <cctype>
#include <cstdio>

#include "foundation/AtomicFile.h"
#include "foundation/Html.h"

namespace messages {

namespace {

// A file name as a relative link: everything but letters, digits and "-_." percent-encoded.
std::string hrefEscape(const std::string& name) {
  // Works byte by byte, so a UTF-8 letter outside ASCII becomes one escape for each of its bytes:
  // "a b.jpg" gives "a%20b.jpg", and a two-byte letter C3 A9 gives "%C3%A9".
  std::string out;
  // Unsigned, because std::isalnum is undefined for negative values other than EOF, which a plain
  // char above 127 can be.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace

std::string conversationPage(const std::vector<std::filesystem::path>& attachments) {
  using foundation::escapeHTML;
  std::string html =
      "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Conversation</title>\n"
      "<style>body{font-family:sans-serif;background:#f2f2f7;margin:2em}"
      "figure{display:inline-block;margin:1em;background:#fff;padding:.5em;border-radius:12px}"
      "img{max-width:300px;max-height:400px;display:block}</style></head><body>\n"
      "<h1>Conversation</h1>\n<p>" +
      std::to_string(attachments.size()) + " attachment(s), oldest first.</p>\n";
  for (const auto& path : attachments) {
    const std::string name = path.filename().string();
    // The link is relative, using only the file name, so the page works wherever the folder is
    // moved. The alt text and caption need HTML escaping instead, since a name may hold a quote or
    // "<".
    html += "<figure><a href=\"" + hrefEscape(name) + "\"><img src=\"" + hrefEscape(name) + "\" alt=\"" +
            escapeHTML(name) + "\"></a><figcaption>" + escapeHTML(name) + "</figcaption></figure>\n";
  }
  return html + "</body></html>\n";
}

foundation::Status writeConversationPage(const std::filesystem::path& folder,
                                         const std::vector<std::filesystem::path>& attachments) {
  return foundation::writeFileAtomically(folder / "index.html", conversationPage(attachments));
}

}  // namespace messages
