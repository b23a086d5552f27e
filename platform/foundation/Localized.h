#pragma once
// StringTable: one compiled gettext catalogue (.mo) read into memory. Immutable after load.
#include <filesystem>
#include <map>
#include <string>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace foundation {

class VELORA_EXPORT StringTable {
 public:
  StringTable() = default;

  // Reads a .mo file (either byte order). A missing, truncated or corrupt file is an Error
  // naming the file and what is wrong with it.
  static Result<StringTable> load(const std::filesystem::path& file);

  // The text for `key`, or the key itself when the table has none. The empty key gives the
  // empty text: a catalogue's header (the entry gettext keeps under "") never comes back as
  // a text, only a real translation of the empty key would.
  std::string text(const std::string& key) const;
  bool contains(const std::string& key) const { return texts_.count(key) > 0; }
  std::size_t size() const { return texts_.size(); }

 private:
  std::map<std::string, std::string> texts_;
};

}  // namespace foundation
