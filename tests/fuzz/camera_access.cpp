// camera-access.json as anyone may have left it: read for an answer, rewritten with one, and
// the rewritten store gives that answer back and keeps the answers it held.
#include "FuzzInput.h"
#include "capture/CameraPermission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text(data, size);
  const std::string video = "vide", audio = "soun";
  auto before = capture::storedAnswerIn(text, audio);
  for (bool granted : {true, false}) {
    std::string written = capture::storeTextWithAnswer(text, video, granted);
    fuzz::require(capture::storedAnswerIn(written, video) == granted, "a store written with an answer lost it");
    fuzz::require(capture::storedAnswerIn(written, audio) == before, "a store rewritten changed another answer");
    fuzz::require(capture::storeTextWithAnswer(written, video, granted) == written, "rewriting a store changed it");
  }
  return 0;
}
