// A value another program stored in a defaults suite, read as the suite reads it (JSON text
// into a value), written back as the suite and the hosts write it; and the same text as a
// command-line argument.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "foundation/JsonText.h"
#include "foundation/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string stored(fuzz::text(data, size));
  nlohmann::json json = nlohmann::json::parse(stored, nullptr, false);
  if (!json.is_discarded()) {
    foundation::Value value = foundation::Value::fromJson(json);
    std::string written = foundation::jsonText(value.toJson());
    fuzz::require(!nlohmann::json::parse(written, nullptr, false).is_discarded(), "a value writes as invalid JSON");
  }
  foundation::Value argument = foundation::Value::fromArgument(stored);
  fuzz::require(!argument.isError(), "an argument read as an error");
  (void)foundation::jsonText(argument.toJson(), 2);
  return 0;
}
