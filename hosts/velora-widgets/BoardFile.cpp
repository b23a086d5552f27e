#include "BoardFile.h"

#include <cstdlib>

#include "foundation/AtomicFile.h"
#include "foundation/JsonText.h"

namespace board {

using foundation::Error;
using nlohmann::json;

namespace {
constexpr int kVersion = 1;
// Far more than any board a person arranges; a larger file is refused, not read.
constexpr std::size_t kLargestBoardFile = 8 << 20;
}  // namespace

std::vector<std::string> BoardWidget::assignments() const {
  std::vector<std::string> list;
  if (!parameters.is_object()) return list;
  for (const auto& [name, value] : parameters.items())
    list.push_back(name + "=" + (value.is_string() ? value.get<std::string>() : foundation::jsonText(value)));
  return list;
}

json toJson(const Board& board) {
  json widgets = json::array();
  for (const auto& widget : board.widgets) {
    json item = {{"kind", widget.kind}, {"family", widget.family}};
    if (widget.parameters.is_object() && !widget.parameters.empty()) item["parameters"] = widget.parameters;
    widgets.push_back(item);
  }
  return {{"version", kVersion}, {"widgets", widgets}};
}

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

Board defaultBoard(const std::vector<OfferedWidget>& offered) {
  Board board;
  for (const auto& widget : offered)
    if (!widget.families.empty()) board.widgets.push_back({widget.kind, widget.families.front(), json::object()});
  return board;
}

std::filesystem::path defaultBoardPath() {
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    config = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    config = std::filesystem::path(home) / ".config";
  else
    config = std::filesystem::temp_directory_path();
  return config / "velora" / "board.json";
}

LoadedBoard loadBoard(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  auto text = foundation::readWholeFile(file, kLargestBoardFile);
  std::string problem;
  if (!text) {
    problem = text.error().message;
  } else {
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
      problem = "it is not valid JSON";
    } else {
      auto board = boardFromJson(parsed);
      if (board) return {std::move(*board), std::nullopt};
      problem = board.error().message;
    }
  }
  std::filesystem::path aside = file.string() + ".damaged";
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = file.string() + ".damaged-" + std::to_string(n);
  std::filesystem::rename(file, aside, ec);
  std::string kept = ec ? "it could not be moved aside (" + ec.message() + ")" : "it was kept as " + aside.string();
  return {std::nullopt, "The board " + file.string() + " could not be read: " + problem + "; " + kept +
                            ". A fresh board was started."};
}

foundation::Status saveBoard(const Board& board, const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Error{"cannot make the folder " + file.parent_path().string() + ": " + ec.message()};
  return foundation::writeFileAtomically(file, foundation::jsonText(toJson(board), 2) + "\n");
}

}  // namespace board
