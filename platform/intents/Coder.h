#pragma once
// NSCoder: a keyed archive of Values, the form in which intents and responses travel between
// the host's edit sheet and the extension. The archive text is a JSON object, one member per
// key; values keep their kind (integers stay integers). Objects other than those a class
// encodes itself as dictionaries cannot be archived. A plain value type; not shared between
// threads while written.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

namespace intents {

class VELORA_EXPORT NSCoder {
 public:
  NSCoder() = default;
  // Reads an archive made by archivedData(); an error names what is wrong with the text.
  static foundation::Result<NSCoder> fromArchivedData(std::string_view data);

  // Stores `value` under `key`, replacing what was there. Object values (and objects inside
  // arrays or dictionaries) are not archivable: they are left out and false is returned.
  bool encode(const std::string& key, const foundation::Value& value);
  // The value under `key`, or nothing when the archive has no such key.
  std::optional<foundation::Value> decode(const std::string& key) const;
  bool containsValueForKey(const std::string& key) const { return values_.count(key) > 0; }

  // The archive text.
  std::string archivedData() const;

 private:
  std::map<std::string, foundation::Value> values_;
};

}  // namespace intents
