/*
 * Turns a board into JSON text and back, and keeps it in one file. Reading runs in stages, each
 * working on what the last let through: a size limit, a nesting check, the parse, a check of the
 * fields, then the cut to the widget limit. Faults travel as returned errors up to loadBoard,
 * which words them as a message, tries to move the file aside and leaves the choice of a fresh
 * board to its caller. Writing goes from toJson to one atomic write.
 */
#include "BoardFile.h"

#include <cstdlib>

#include "foundation/AtomicFile.h"
#include "foundation/JsonText.h"
#include "foundation/UserFolders.h"

namespace board {

using foundation::Error;
using nlohmann::json;

namespace {
// Written by toJson and required by boardFromJson, whose error text spells the number out too, so
// they change together.
constexpr int kVersion = 1;
// Far more than any board a person arranges; a larger file is refused, not read.
constexpr std::size_t kLargestBoardFile = 8 << 20;
}  // namespace

std::vector<std::string> BoardWidget::assignments() const {
  std::vector<std::string> list;
  if (!parameters.is_object()) return list;
  // A text value goes in bare, other values as JSON text: {"city": "Rome"} gives city=Rome,
  // without quotes.
  for (const auto& [name, value] : parameters.items())
    list.push_back(name + "=" + (value.is_string() ? value.get<std::string>() : foundation::jsonText(value)));
  return list;
}

json toJson(const Board& board) {
  json widgets = json::array();
  for (const auto& widget : board.widgets) {
    json item = {{"kind", widget.kind}, {"family", widget.family}};
    // Null and empty parameters are both left out; boardFromJson reads a missing entry as an empty
    // object, so a null does not come back as null.
    if (widget.parameters.is_object() && !widget.parameters.empty()) item["parameters"] = widget.parameters;
    widgets.push_back(item);
  }
  return {{"version", kVersion}, {"widgets", widgets}};
}

// Stops at the first fault and refuses the whole board, so a half-read one is not returned. Only
// the shape is checked: a kind or family the bundle does not offer passes here.
foundation::Result<Board> boardFromJson(const json& text) {
  if (!text.is_object()) return Error{"the board is not a JSON object"};
  if (text.contains("version") && text["version"] != kVersion)
    return Error{"the board has version " + foundation::jsonText(text["version"]) + "; this program reads version 1"};
  if (!text.contains("widgets") || !text["widgets"].is_array()) return Error{"the board has no \"widgets\" list"};
  Board board;
  for (std::size_t index = 0; index < text["widgets"].size(); ++index) {
    const json& item = text["widgets"][index];
    std::string where = "widget " + std::to_string(index + 1);
    if (!item.is_object()) return Error{where + " is not an object"};
    if (!item.contains("kind") || !item["kind"].is_string() || item["kind"].get<std::string>().empty())
      return Error{where + " has no \"kind\""};
    if (!item.contains("family") || !item["family"].is_string())
      return Error{where + " (" + item["kind"].get<std::string>() + ") has no \"family\""};
    BoardWidget widget{item["kind"], item["family"], json::object()};
    if (item.contains("parameters")) {
      if (!item["parameters"].is_object()) return Error{where + ": \"parameters\" must be an object"};
      widget.parameters = item["parameters"];
    }
    board.widgets.push_back(std::move(widget));
  }
  return board;
}

namespace {

// Whether JSON `text` nests deeper than `most` arrays and objects (brackets inside strings do
// not count). Linear, and needs no stack: the parser's result can then be copied and written,
// which recurse.
bool nestsDeeper(std::string_view text, int most) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With most = 2, the third bracket of "[[[" makes depth 3 and ends the scan. Closers are not
      // matched to their openers; the parse that follows rejects a mismatch.
      if (++depth > most) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

foundation::Result<ReadBoard> readBoard(std::string_view text) {
  if (nestsDeeper(text, kMaxBoardDepth))
    return Error{"its values nest more than " + std::to_string(kMaxBoardDepth) + " deep"};
  // With exceptions off, bad text yields a discarded value instead of a throw.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return Error{"it is not valid JSON"};
  auto board = boardFromJson(parsed);
  if (!board) return board.error();
  ReadBoard read{std::move(*board)};
  if (read.board.widgets.size() > kMaxBoardWidgets) {
    // Counted before the cut: 203 widgets give trimmed = 3, and loadBoard adds the limit back for
    // its message.
    read.trimmed = read.board.widgets.size() - kMaxBoardWidgets;
    read.board.widgets.resize(kMaxBoardWidgets);
  }
  return read;
}

Board defaultBoard(const std::vector<OfferedWidget>& offered) {
  Board board;
  // A widget without families is skipped, since front() needs a list that is not empty.
  for (const auto& widget : offered)
    if (!widget.families.empty()) board.widgets.push_back({widget.kind, widget.families.front(), json::object()});
  return board;
}

std::filesystem::path defaultBoardPath() {
  return foundation::userFolder(foundation::UserFolder::config) / "velora" / "board.json";
}

LoadedBoard loadBoard(const std::filesystem::path& file) {
  std::error_code ec;
  // Neither a board nor a problem stands for a first start.
  if (!std::filesystem::exists(file, ec)) return {};
  auto text = foundation::readWholeFile(file, kLargestBoardFile);
  std::string problem;
  std::optional<ReadBoard> read;
  if (!text) {
    problem = text.error().message;
  } else if (auto board = readBoard(*text); !board) {
    problem = board.error().message;
  } else if (board->trimmed == 0) {
    return {std::move(board->board), std::nullopt};
  } else {
    read = std::move(*board);
  }
  std::filesystem::path aside = file.string() + ".damaged";
  // Tries board.json.damaged, then board.json.damaged-2, -3 and so on, because a rename could
  // replace an earlier copy.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = file.string() + ".damaged-" + std::to_string(n);
  std::filesystem::rename(file, aside, ec);
  // The rename sets ec anew, so this reports on the rename alone and not on the exists() calls
  // before it.
  std::string kept = ec ? "could not be moved aside (" + ec.message() + ")" : "was kept as " + aside.string();
  if (read) {
    std::string most = std::to_string(kMaxBoardWidgets);
    return {std::move(read->board), "The board " + file.string() + " holds " +
                                        std::to_string(kMaxBoardWidgets + read->trimmed) +
                                        " widgets; a board shows at most " + most + ", so its first " + most +
                                        " are shown. The whole file " + kept + "."};
  }
  kept = "it " + kept;
  return {std::nullopt, "The board " + file.string() + " could not be read: " + problem + "; " + kept +
                            ". A fresh board was started."};
}

// A bare file name has no parent folder to make. When making the folder fails, that error is
// returned and nothing is written.
foundation::Status saveBoard(const Board& board, const std::filesystem::path& file) {
  // The board is the user's alone: its folder is made 0700, the file 0600.
  if (file.has_parent_path())
    if (auto made = foundation::makePrivateFolder(file.parent_path(), {}); !made) return made.error();
  return foundation::writeFileAtomically(file, foundation::jsonText(toJson(board), 2) + "\n", 0600);
}

}  // namespace board
