#pragma once
// TableViewCell: the sticker tray's cell, made from the interface definition's prototype
// "cell"; its one outlet shows the row's sticker.
#include <memory>

#include "ui/ImageView.h"
#include "ui/TableView.h"

class TableViewCell : public ui::UITableViewCell {
 public:
  std::shared_ptr<ui::UIImageView> myImageSticker;

  void awakeFromNib() override { ui::UITableViewCell::awakeFromNib(); }
  void setSelected(bool selected, bool animated) override { ui::UITableViewCell::setSelected(selected, animated); }
  bool connectOutlet(const std::string& name, const std::shared_ptr<ui::UIView>& view) override {
    if (name == "myImageSticker") return ui::bindOutlet(myImageSticker, view);
    return ui::UITableViewCell::connectOutlet(name, view);
  }
  std::string className() const override { return "TableViewCell"; }
};
