#pragma once
// Locale: the user's preferred languages as language tags ("it-IT", "en-US"), most preferred
// first. Hosts may set them (a --language option); otherwise they come from LANGUAGE,
// LC_ALL, LC_MESSAGES or LANG ("it_IT.UTF-8" -> "it-IT"). Thread-safe.
#include <string>
#include <vector>

#include "foundation/Export.h"

namespace foundation {

class VELORA_EXPORT Locale {
 public:
  static std::vector<std::string> preferredLanguages();
  static void setPreferredLanguages(std::vector<std::string> tags);
  // Back to the environment's languages.
  static void resetPreferredLanguages();
};

}  // namespace foundation
