// A board file as the person (or anything else) left it: read as the board reads it; a board
// that reads is written back and must read again, and write as the same text (numbers JSON
// cannot hold, such as 1e400, are written as null, so the first text may differ from the input).
#include "BoardFile.h"
#include "FuzzInput.h"
#include "foundation/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = board::readBoard(fuzz::text(data, size));
  if (!read) return 0;
  fuzz::require(read->board.widgets.size() <= board::kMaxBoardWidgets, "a board longer than the bound was read");
  for (const auto& widget : read->board.widgets) (void)widget.assignments();
  std::string written = foundation::jsonText(board::toJson(read->board));
  auto again = board::readBoard(written);
  fuzz::require(again.ok(), "a board that was read does not read again once written");
  fuzz::require(foundation::jsonText(board::toJson(again->board)) == written, "a board written and read again changed");
  return 0;
}
