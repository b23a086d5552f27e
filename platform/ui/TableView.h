#pragma once
// UITableView: a vertical list of sections of rows, asked of its data source, sized and
// answered by its delegate. Cells come from prototypes registered by reuse identifier (the
// interface definition registers its prototype cells) and go back to a reuse pool when they
// scroll out or the table reloads. The data source and delegate are held weakly. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "ui/Font.h"
#include "ui/View.h"

namespace ui {

struct VELORA_EXPORT NSIndexPath {
  long section = 0;
  long row = 0;
  static NSIndexPath indexPathForRow(long row, long section) { return NSIndexPath{section, row}; }
  bool operator==(const NSIndexPath&) const = default;
  auto operator<=>(const NSIndexPath&) const = default;
};

class VELORA_EXPORT UITableViewCell : public UIView {
 public:
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  bool isSelected() const { return selected_; }
  // Subclasses that override these pass on to the base class.
  virtual void setSelected(bool selected, bool animated);
  virtual void awakeFromNib() {}
  virtual void prepareForReuse() {}
  std::string className() const override { return "UITableViewCell"; }

 private:
  std::string reuseIdentifier_;
  bool selected_ = false;
};

class UITableView;

class VELORA_EXPORT UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  virtual long numberOfSectionsInTableView(UITableView&) { return 1; }
  virtual long tableViewNumberOfRowsInSection(UITableView& tableView, long section) = 0;
  virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                          NSIndexPath indexPath) = 0;
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long) { return std::nullopt; }
  virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, long) { return std::nullopt; }
};

// Every operation is optional: the defaults give the table's own sizes and do nothing.
class VELORA_EXPORT UITableViewDelegate {
 public:
  virtual ~UITableViewDelegate() = default;
  virtual double tableViewHeightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath);
  virtual double tableViewHeightForHeaderInSection(UITableView& tableView, long section);
  virtual double tableViewHeightForFooterInSection(UITableView& tableView, long section);
  virtual void tableViewDidSelectRowAtIndexPath(UITableView&, NSIndexPath) {}
};

class VELORA_EXPORT UITableView : public UIView {
 public:
  using CellFactory = std::function<std::shared_ptr<UITableViewCell>()>;

  UITableView();

  void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  void setDelegate(std::weak_ptr<UITableViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; }
  UIFont headerFont() const { return headerFont_; }
  void setHeaderFont(UIFont font) { headerFont_ = std::move(font); }

  // Prototype cells by reuse identifier.
  void registerPrototype(const std::string& identifier, CellFactory factory);
  // A cell from the reuse pool, else a new one from the identifier's prototype; null when the
  // identifier has no prototype.
  std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

  // Asks the data source and delegate again and rebuilds the visible cells.
  void reloadData();
  void layoutSubviews() override;

  // Asked of the data source (0 sections without one).
  long numberOfSections() const;
  long numberOfRowsInSection(long section) const;
  CGRect rectForHeaderInSection(long section) const;
  CGRect rectForRowAtIndexPath(NSIndexPath indexPath) const;
  CGRect rectForFooterInSection(long section) const;
  std::optional<std::string> titleForHeaderInSection(long section) const;
  double contentHeight() const;

  CGPoint contentOffset() const { return CGPoint{bounds().x, bounds().y}; }
  void setContentOffset(CGPoint offset);
  // The visible cell of a row, or null when the row is not on screen.
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(NSIndexPath indexPath) const;
  std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;

  // Programmatic selection: no delegate call.
  void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath);
  std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
  // What a user's tap on a row does: scrolls it into view, selects it, tells the delegate.
  // Rows outside the table are ignored.
  void tapRowAtIndexPath(NSIndexPath indexPath);

  std::string className() const override { return "UITableView"; }

 protected:
  void drawRect(cairo_t* cr, const CGRect& rect) override;

 private:
  struct SectionLayout {
    double headerY = 0, headerHeight = 0;
    std::vector<double> rowY, rowHeight;
    double footerY = 0, footerHeight = 0;
  };
  std::vector<SectionLayout> computeLayout() const;
  void recycleVisibleCells();
  void layoutVisibleCells();

  std::weak_ptr<UITableViewDataSource> dataSource_;
  std::weak_ptr<UITableViewDelegate> delegate_;
  double rowHeight_ = 44, headerHeight_ = 28, footerHeight_ = 28;
  UIFont headerFont_ = UIFont::boldSystemFontOfSize(13);
  std::map<std::string, CellFactory> prototypes_;
  std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reusePool_;
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
  std::vector<SectionLayout> layout_;
  std::optional<NSIndexPath> selected_;
};

}  // namespace ui
