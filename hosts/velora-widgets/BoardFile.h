#pragma once
// The board a person arranged: which widgets, in which family, with which settings, in order.
// Kept as JSON (see the README for the format):
//   {"version": 1, "widgets": [{"kind": "Velora_widget", "family": "systemSmall"},
//                              {"kind": "PredictiveFilters", "family": "systemMedium",
//                               "parameters": {"parameter": 2}}]}
// No GTK here: the window owns presentation, this file owns what is stored.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Result.h"

namespace board {

struct BoardWidget {
  std::string kind;
  std::string family;              // "systemSmall", ...
  nlohmann::json parameters = {};  // intent parameter name -> value; an object or null

  // "name=value" for each parameter, as the extension process takes them.
  std::vector<std::string> assignments() const;
  bool operator==(const BoardWidget&) const = default;
};

struct Board {
  std::vector<BoardWidget> widgets;
  bool operator==(const Board&) const = default;
};

// What a widget of the bundle offers, as far as the board needs to know.
struct OfferedWidget {
  std::string kind;
  std::vector<std::string> families;
};

// A board holds at most this many widgets: a longer one is trimmed when read (a home screen
// shows a few dozen; each widget costs its extension process a timeline and its pixels).
constexpr std::size_t kMaxBoardWidgets = 200;
// Values nest at most this deep in a board's text (a widget's parameters are flat numbers
// and texts; deeper text is damage, and would exhaust the stack when copied or written).
constexpr int kMaxBoardDepth = 16;

nlohmann::json toJson(const Board& board);
// Reads a board; an error says what in the text is wrong.
foundation::Result<Board> boardFromJson(const nlohmann::json& json);

struct ReadBoard {
  Board board;
  std::size_t trimmed = 0;  // widgets beyond kMaxBoardWidgets that were left out
};
// Reads a board's text: JSON nested at most kMaxBoardDepth deep, then boardFromJson(), then
// trimmed to kMaxBoardWidgets. Never throws.
foundation::Result<ReadBoard> readBoard(std::string_view text);

// The board a first start shows: each offered widget once, in its first family.
Board defaultBoard(const std::vector<OfferedWidget>& offered);

// "velora/board.json" in the user's config folder (foundation::userFolder: $XDG_CONFIG_HOME,
// else ~/.config). saveBoard makes its folder 0700 and the file 0600: the board is private.
std::filesystem::path defaultBoardPath();

struct LoadedBoard {
  std::optional<Board> board;  // none: no file yet (a first start) or a damaged one
  // For a damaged or trimmed file: what was wrong and where the file was moved, for the person
  // to read.
  std::optional<std::string> problem;
};

// Loads `file`. A file that cannot be read as a board is renamed to "<name>.damaged" (a number
// added when that exists) so that nothing the person wrote is lost, and a board starts fresh.
// A board with more than kMaxBoardWidgets widgets is moved aside the same way and its first
// kMaxBoardWidgets are loaded.
LoadedBoard loadBoard(const std::filesystem::path& file);

// Writes `board` to `file` atomically, making its folder when needed.
foundation::Status saveBoard(const Board& board, const std::filesystem::path& file);

}  // namespace board
