// An archived intent as the host's edit sheet hands it over: read, and what was read archives
// to a text that reads back to the same archive.
#include "FuzzInput.h"
#include "intents/Coder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto coder = intents::NSCoder::fromArchivedData(fuzz::text(data, size));
  if (!coder) return 0;
  (void)coder->decode("parameter");
  std::string archived = coder->archivedData();
  auto again = intents::NSCoder::fromArchivedData(archived);
  fuzz::require(again.ok(), "an archive written from a read archive does not read");
  fuzz::require(again->archivedData() == archived, "an archive changes when written again");
  return 0;
}
