/*
 * Answers which languages the user prefers: the list a host has set, if there is one, else a list
 * worked out from the environment anew at each call. The chosen list is shared by the three
 * methods, and each locks the one mutex before it touches it.
 */
#include "foundation/Locale.h"

#include <cstdlib>
#include <optional>

#include "foundation/ThreadAnnotations.h"

namespace foundation {
namespace {

Mutex& mutex() {
  static Mutex instance;
  return instance;
}

// An empty optional means that no host has chosen. An empty list that was set is still a choice
// and comes back empty.
std::optional<std::vector<std::string>>& chosen() REQUIRES(mutex()) {
  static std::optional<std::vector<std::string>> instance;
  return instance;
}

// "it_IT.UTF-8@euro" -> "it-IT"; "C" and "POSIX" give nothing.
std::string tagFromLocaleName(std::string name) {
  if (auto cut = name.find_first_of(".@"); cut != std::string::npos) name.resize(cut);
  if (name.empty() || name == "C" || name == "POSIX") return "";
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

std::vector<std::string> fromEnvironment() {
  std::vector<std::string> tags;
  if (const char* language = std::getenv("LANGUAGE"); language && *language) {
    std::string list = language;
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t end = list.find(':', start);
      std::string tag =
          tagFromLocaleName(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (!tag.empty()) tags.push_back(tag);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (tags.empty()) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (const char* value = std::getenv(variable); value && *value) {
        std::string tag = tagFromLocaleName(value);
        if (!tag.empty()) tags.push_back(tag);
        // The first variable that is set and not empty decides, even when it yields no tag:
        // LC_ALL=C with LANG=it_IT ends in "en-US".
        break;
      }
    }
  }
  if (tags.empty()) tags.push_back("en-US");
  return tags;
}

}  // namespace

std::vector<std::string> Locale::preferredLanguages() {
  MutexLock lock(mutex());
  if (chosen()) return *chosen();
  return fromEnvironment();
}

void Locale::setPreferredLanguages(std::vector<std::string> tags) {
  MutexLock lock(mutex());
  chosen() = std::move(tags);
}

void Locale::resetPreferredLanguages() {
  MutexLock lock(mutex());
  chosen().reset();
}

}  // namespace foundation
