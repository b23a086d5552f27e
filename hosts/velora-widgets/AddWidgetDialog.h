#pragma once
// The widget gallery: every kind of the bundle with its display name, description and
// families, each with a live preview (the snapshot request, drawn by the extension process).
// Picking a family and "Add" puts the widget on the board. The window is built from
// AddWidgetDialog.ui; the rows, one per kind, are made here. UI thread only.
#include <adwaita.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExtensionProcess.h"
#include "WidgetTile.h"

namespace board {

class AddWidgetDialog {
 public:
  struct Handlers {
    std::function<void(int slot, const std::string& kind, const std::string& family)> preview;
    std::function<void(const std::string& kind, const std::string& family)> add;
    std::function<void()> closed;  // the dialog may be destroyed from here
  };
  // Preview slots are `firstSlot` + the kind's index.
  AddWidgetDialog(GtkWindow* parent, const std::vector<WidgetKind>& kinds, int firstSlot, Handlers handlers);
  ~AddWidgetDialog();
  AddWidgetDialog(const AddWidgetDialog&) = delete;
  AddWidgetDialog& operator=(const AddWidgetDialog&) = delete;

  void present();
  bool owns(int slot) const { return slot >= firstSlot_ && slot < firstSlot_ + static_cast<int>(rows_.size()); }
  void previewArrived(DrawnOutcome outcome);
  void previewFailed(int slot, const std::string& reason);
  // Adds the kind of row `index` in the family its menu shows (the row's "Add Widget").
  void addRow(std::size_t index);

 private:
  struct Row {
    WidgetKind kind;
    GtkWidget* previewBox = nullptr;
    GtkWidget* families = nullptr;  // GtkDropDown
    std::unique_ptr<WidgetTile> preview;
  };
  void showPreview(std::size_t index);
  std::string chosenFamily(const Row& row) const;

  GtkWidget* window_;
  int firstSlot_;
  Handlers handlers_;
  std::vector<Row> rows_;
};

}  // namespace board
