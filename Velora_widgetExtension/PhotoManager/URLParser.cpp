// metodoPulisciURL: a deep link back into its three fields.
#include "PhotoManager/mySinglePhotoManagerWidget.h"
#include "foundation/Log.h"

namespace {

// After an erase the search goes on from the same position, where the following text has moved up.
// Text before that position is not looked at again, so a prefix formed across the gap stays.
std::string withoutEvery(std::string text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

// Split at every underscore, keeping empty parts.
std::vector<std::string> splitAtUnderscores(const std::string& text) {
  // Starts with one empty part, so back() is valid for the first character and empty text still
  // gives one part. "A_B_0" gives "A", "B" and "0", while "A__0" has an empty middle part.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '_')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::string describe(const std::map<std::string, std::string>& dictionary) {
  std::string text = "[";
  bool first = true;
  // The map iterates in key order, so the log shows filter, imageIndex and then localIdentifier,
  // not the order in the link.
  for (const auto& [key, value] : dictionary) {
    text += (first ? "\"" : ", \"") + key + "\": \"" + value + "\"";
    first = false;
  }
  return text + "]";
}

}  // namespace

std::map<std::string, std::string> mySinglePhotoManagerWidget::metodoPulisciURL(const std::string& stringaURL) {
  std::string stripped = withoutEvery(stringaURL, "Velora://");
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
  myDictURLParsato = result;
  return result;
}
