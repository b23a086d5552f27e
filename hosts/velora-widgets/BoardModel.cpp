/*
 * Holds the placed widgets as a list in board order and changes it by slot number. Lookups go
 * through indexOf, because a slot is an identity and not a position once widgets are moved or
 * removed. The changing methods touch memory alone; apart from load, the file is written when the
 * caller calls save.
 */
#include "BoardModel.h"

#include <utility>

namespace board {

std::optional<std::string> BoardModel::load(const std::vector<OfferedWidget>& offered) {
  LoadedBoard loaded = loadBoard(file_);
  Board board = loaded.board ? std::move(*loaded.board) : defaultBoard(offered);
  widgets_.clear();
  // Numbering goes on from nextSlot_ even on a second load, so earlier slots are not handed out
  // again.
  for (auto& widget : board.widgets) widgets_.push_back({nextSlot_++, std::move(widget)});
  std::optional<std::string> problem = std::move(loaded.problem);
  // A first start, and a board that was moved aside, are stored again at once.
  if (!loaded.board || problem)
    if (auto saved = save(); !saved) problem = (problem ? *problem + " " : "") + saved.error().message;
  return problem;
}

std::optional<std::size_t> BoardModel::indexOf(int slot) const {
  for (std::size_t index = 0; index < widgets_.size(); ++index)
    if (widgets_[index].slot == slot) return index;
  return std::nullopt;
}

const PlacedWidget* BoardModel::find(int slot) const {
  auto index = indexOf(slot);
  return index ? &widgets_[*index] : nullptr;
}

const PlacedWidget* BoardModel::neighbour(int slot, int by) const {
  auto index = indexOf(slot);
  if (!index) return nullptr;
  // Signed arithmetic lets index 0 with by = -1 become -1 and fail the range check instead of
  // wrapping round.
  auto target = static_cast<std::ptrdiff_t>(*index) + by;
  if (target < 0 || target >= static_cast<std::ptrdiff_t>(widgets_.size())) return nullptr;
  return &widgets_[static_cast<std::size_t>(target)];
}

foundation::Result<int> BoardModel::add(BoardWidget widget) {
  if (widgets_.size() >= kMaxBoardWidgets)
    return foundation::Error{"The board holds " + std::to_string(kMaxBoardWidgets) +
                             " widgets, as many as it shows. Remove one first."};
  widgets_.push_back({nextSlot_++, std::move(widget)});
  return widgets_.back().slot;
}

bool BoardModel::remove(int slot) {
  auto index = indexOf(slot);
  if (!index) return false;
  widgets_.erase(widgets_.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

bool BoardModel::move(int slot, int by) {
  auto index = indexOf(slot);
  const PlacedWidget* other = neighbour(slot, by);
  if (!index || !other) return false;
  // Whole entries are swapped, so a slot travels with its widget: slots 1, 2, 3 become 2, 1, 3
  // after move(1, 1).
  std::swap(widgets_[*index], widgets_[static_cast<std::size_t>(other - widgets_.data())]);
  return true;
}

bool BoardModel::setParameters(int slot, nlohmann::json parameters) {
  auto index = indexOf(slot);
  if (!index) return false;
  widgets_[*index].config.parameters = std::move(parameters);
  return true;
}

foundation::Status BoardModel::save() const {
  Board board;
  // Slots are not stored; load hands out new ones.
  for (const auto& placed : widgets_) board.widgets.push_back(placed.config);
  return saveBoard(board, file_);
}

}  // namespace board
