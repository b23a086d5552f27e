// A compiled string catalogue in a bundle: loaded, and its texts looked up.
#include "FuzzInput.h"
#include "foundation/Localized.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::InputFile file("Localizable.mo");
  auto table = foundation::StringTable::load(file.write(data, size));
  if (!table) return 0;
  for (const char* key : {"", "Enhanced", "Filtered", "\xff"}) (void)table->text(key);
  return 0;
}
