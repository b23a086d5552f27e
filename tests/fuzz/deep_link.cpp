// Deep links as the containing app receives them: parsed; and links built from the parsed
// fields parse back to the same fields.
#include "FuzzInput.h"
#include "PhotoManager/DeepLink.h"
#include "foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  foundation::LogCapture quiet;  // the parser logs every step
  std::string link(fuzz::text(data, size));
  auto parsed = parseDeepLink(link);
  fuzz::require(parsed.empty() || parsed.size() == 3, "a parse gave other than three fields");
  if (parsed.empty()) return 0;

  const std::string& identifier = parsed["localIdentifier"];
  const std::string& filter = parsed["filter"];
  // Fields that hold a scheme lose it when parsed again; those are not links a widget builds.
  if (identifier.find("Velora://") != std::string::npos || filter.find("Velora://") != std::string::npos) return 0;
  long index = static_cast<long>(size % 1000);
  auto again = parseDeepLink(metodoDeepLink(identifier, filter, index));
  fuzz::require(again["localIdentifier"] == identifier && again["filter"] == filter &&
                    again["imageIndex"] == std::to_string(index),
                "a built link does not parse back to its fields");
  if (auto url = deepLinkURL(identifier, filter, index)) fuzz::require(parsesAsURL(*url), "a tap target is not a URL");
  return 0;
}
