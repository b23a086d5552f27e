#pragma once
// The board as the person arranged it, while the program runs: each placed widget with the
// slot its tiles and requests go by, in the board's order, and the board file it is kept in.
// No GTK here (the window presents what this holds). Not thread-safe: used on the UI thread.
//
// Changes are made in memory; save() writes the file (atomically), so a caller decides when a
// change is stored and tells the person when storing fails.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BoardFile.h"
#include "foundation/Result.h"

namespace board {

struct PlacedWidget {
  int slot = 0;  // unique for the program's run; never reused
  BoardWidget config;
};

class BoardModel {
 public:
  explicit BoardModel(std::filesystem::path file) : file_(std::move(file)) {}

  // Loads the board file, or on a first start (no file, or a damaged one) the default board
  // for `offered`, saved at once. Returns what the person should read about the file, if
  // anything (a damaged or trimmed board, a save that failed).
  std::optional<std::string> load(const std::vector<OfferedWidget>& offered);

  const std::vector<PlacedWidget>& widgets() const { return widgets_; }
  const PlacedWidget* find(int slot) const;
  // The widget placed after (by = 1) or before (by = -1) `slot`'s, if any.
  const PlacedWidget* neighbour(int slot, int by) const;

  // Places `widget` last and returns its slot; refused when the board holds kMaxBoardWidgets.
  foundation::Result<int> add(BoardWidget widget);
  // Each returns false (and changes nothing) for a slot that is not placed, or a move past
  // either end.
  bool remove(int slot);
  bool move(int slot, int by);
  bool setParameters(int slot, nlohmann::json parameters);

  foundation::Status save() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::optional<std::size_t> indexOf(int slot) const;

  std::filesystem::path file_;
  std::vector<PlacedWidget> widgets_;
  int nextSlot_ = 1;
};

}  // namespace board
