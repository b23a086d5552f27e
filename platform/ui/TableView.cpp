/*
 * Stacks sections and rows in one vertical run of content coordinates and holds cells only for
 * rows that cross the bounds, whose origin is the scroll offset. computeLayout gathers counts and
 * heights from the data source and delegate; layoutVisibleCells stores the result in layout_ and
 * moves cells between visible_ and the reuse pools. drawRect paints headers from the stored
 * layout_, so a layout pass has to come before drawing. The rect and height queries compute a
 * fresh layout instead, at the cost of asking about every row again.
 */
#include "ui/TableView.h"

#include <algorithm>

#include "ui/Graphics.h"

namespace ui {

void UITableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

// These defaults read the table's own sizes, so a delegate that overrides none of them lays out
// the same as no delegate.
double UITableViewDelegate::tableViewHeightForRowAtIndexPath(UITableView& t, NSIndexPath) { return t.rowHeight(); }
double UITableViewDelegate::tableViewHeightForHeaderInSection(UITableView& t, long) { return t.sectionHeaderHeight(); }
double UITableViewDelegate::tableViewHeightForFooterInSection(UITableView& t, long) { return t.sectionFooterHeight(); }

// Rows partly scrolled out keep their full frame, so without clipping they would paint outside the
// table.
UITableView::UITableView() { setClipsToBounds(true); }

void UITableView::registerPrototype(const std::string& identifier, CellFactory factory) {
  prototypes_[identifier] = std::move(factory);
}

// The cell pooled last is handed out first. prepareForReuse runs only for pooled cells, not for
// ones fresh from the factory.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto& pool = reusePool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = prototypes_.find(identifier);
  if (it == prototypes_.end() || !it->second) return nullptr;
  auto cell = it->second();
  // The identifier decides which pool the cell goes back to, so it is set here whatever the
  // factory did.
  if (cell) cell->setReuseIdentifier(identifier);
  return cell;
}

long UITableView::numberOfSections() const {
  auto source = dataSource();
  return source ? std::max(0L, source->numberOfSectionsInTableView(const_cast<UITableView&>(*this))) : 0;
}

long UITableView::numberOfRowsInSection(long section) const {
  auto source = dataSource();
  // The section is checked against a count asked for again on each call, so the data source is
  // never asked about a section it does not report.
  if (!source || section < 0 || section >= numberOfSections()) return 0;
  return std::max(0L, source->tableViewNumberOfRowsInSection(const_cast<UITableView&>(*this), section));
}

std::optional<std::string> UITableView::titleForHeaderInSection(long section) const {
  auto source = dataSource();
  if (!source) return std::nullopt;
  return source->tableViewTitleForHeaderInSection(const_cast<UITableView&>(*this), section);
}

// A running y places each part below the one before. With heights 28, 44 and 28 and two rows, the
// header is at 0, the rows at 28 and 72, the footer at 116, and the next section starts at 144.
std::vector<UITableView::SectionLayout> UITableView::computeLayout() const {
  auto& self = const_cast<UITableView&>(*this);
  auto del = delegate();
  std::vector<SectionLayout> out;
  double y = 0;
  long sections = numberOfSections();
  for (long s = 0; s < sections; ++s) {
    SectionLayout l;
    l.headerY = y;
    l.headerHeight = del ? del->tableViewHeightForHeaderInSection(self, s) : headerHeight_;
    y += l.headerHeight;
    long rows = numberOfRowsInSection(s);
    for (long r = 0; r < rows; ++r) {
      double h = del ? del->tableViewHeightForRowAtIndexPath(self, NSIndexPath{s, r}) : rowHeight_;
      l.rowY.push_back(y);
      l.rowHeight.push_back(h);
      y += h;
    }
    l.footerY = y;
    l.footerHeight = del ? del->tableViewHeightForFooterInSection(self, s) : footerHeight_;
    y += l.footerHeight;
    out.push_back(std::move(l));
  }
  return out;
}

CGRect UITableView::rectForHeaderInSection(long section) const {
  auto l = computeLayout();
  if (section < 0 || section >= static_cast<long>(l.size())) return CGRect{};
  return CGRect{0, l[section].headerY, bounds().width, l[section].headerHeight};
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath ip) const {
  auto l = computeLayout();
  if (ip.section < 0 || ip.section >= static_cast<long>(l.size())) return CGRect{};
  const auto& s = l[ip.section];
  if (ip.row < 0 || ip.row >= static_cast<long>(s.rowY.size())) return CGRect{};
  return CGRect{0, s.rowY[ip.row], bounds().width, s.rowHeight[ip.row]};
}

CGRect UITableView::rectForFooterInSection(long section) const {
  auto l = computeLayout();
  if (section < 0 || section >= static_cast<long>(l.size())) return CGRect{};
  return CGRect{0, l[section].footerY, bounds().width, l[section].footerHeight};
}

double UITableView::contentHeight() const {
  auto l = computeLayout();
  // Content starts at 0, so the bottom of the last footer is the whole height.
  return l.empty() ? 0 : l.back().footerY + l.back().footerHeight;
}

void UITableView::recycleVisibleCells() {
  for (auto& [ip, cell] : visible_) {
    cell->removeFromSuperview();
    reusePool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
}

void UITableView::reloadData() {
  // Emptying visible_ first makes the data source supply every visible row anew;
  // layoutVisibleCells alone keeps the cells already shown and does not refresh their content.
  recycleVisibleCells();
  layoutVisibleCells();
}

void UITableView::layoutSubviews() { layoutVisibleCells(); }

void UITableView::layoutVisibleCells() {
  layout_ = computeLayout();
  auto source = dataSource();
  CGRect b = bounds();
  double top = b.y, bottom = b.y + b.height;
  auto isVisible = [&](NSIndexPath ip) {
    if (ip.section < 0 || ip.section >= static_cast<long>(layout_.size())) return false;
    const auto& l = layout_[ip.section];
    if (ip.row < 0 || ip.row >= static_cast<long>(l.rowY.size())) return false;
    double y = l.rowY[ip.row], h = l.rowHeight[ip.row];
    // Touching an edge does not count: a row from 28 to 72 is out when the top is 72 and in when
    // it is 71. Rows without height never get a cell.
    return !(y + h <= top || y >= bottom || h <= 0);
  };
  // Cells that scrolled out go back to the pool first, so the rows coming in reuse them.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (isVisible(it->first)) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    reusePool_[it->second->reuseIdentifier()].push_back(it->second);
    it = visible_.erase(it);
  }
  // Cells still wanted move from visible_ to keep, so whatever remains in visible_ after the loop
  // can be recycled.
  std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> keep;
  for (long s = 0; s < static_cast<long>(layout_.size()); ++s) {
    const auto& l = layout_[s];
    for (long r = 0; r < static_cast<long>(l.rowY.size()); ++r) {
      NSIndexPath ip{s, r};
      if (!isVisible(ip)) continue;
      double y = l.rowY[r], h = l.rowHeight[r];
      std::shared_ptr<UITableViewCell> cell;
      if (auto it = visible_.find(ip); it != visible_.end()) {
        cell = it->second;
        visible_.erase(it);
      } else if (source) {
        cell = source->tableViewCellForRowAtIndexPath(*this, ip);
      }
      // A row for which no cell is supplied stays blank but keeps its space in the layout.
      if (!cell) continue;
      cell->setFrame(CGRect{0, y, b.width, h});
      // A reused cell may still carry the selection of its former row, so the state is set again
      // from selected_ on each pass.
      cell->setSelected(selected_ && *selected_ == ip, false);
      // Cells already in the table are not added again.
      if (cell->superview().get() != this) addSubview(cell);
      keep[ip] = cell;
    }
  }
  recycleVisibleCells();  // rows that no longer exist
  visible_ = std::move(keep);
}

// Scrolling moves the bounds origin and lays out at once, so cellForRowAtIndexPath finds the new
// rows as soon as this returns. The offset is taken as given; tapRowAtIndexPath does its own
// clamping.
void UITableView::setContentOffset(CGPoint offset) {
  CGRect b = bounds();
  setBounds(CGRect{offset.x, offset.y, b.width, b.height});
  layoutVisibleCells();
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
  std::vector<std::shared_ptr<UITableViewCell>> out;
  // The map is ordered by section and then row, so the cells come out from top to bottom.
  for (const auto& [ip, cell] : visible_) out.push_back(cell);
  return out;
}

void UITableView::selectRowAtIndexPath(std::optional<NSIndexPath> ip) {
  // The path is remembered even when its row is off screen; the cell gets the state once it
  // scrolls in. nullopt deselects every visible cell.
  selected_ = ip;
  for (auto& [at, cell] : visible_) cell->setSelected(ip && *ip == at, false);
}

void UITableView::tapRowAtIndexPath(NSIndexPath ip) {
  if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section))
    return;
  CGRect row = rectForRowAtIndexPath(ip);
  CGRect b = bounds();
  // A row that is only partly visible scrolls too.
  if (row.y < b.y || row.y + row.height > b.y + b.height) {
    // The row goes to the top unless the content ends first: with 1000 of content and a height of
    // 400, a row at 900 scrolls to 600, not 900.
    double maxOffset = std::max(0.0, contentHeight() - b.height);
    setContentOffset(CGPoint{b.x, std::clamp(row.y, 0.0, maxOffset)});
  }
  // Selection comes before the delegate call, so the delegate already sees this row in
  // indexPathForSelectedRow.
  selectRowAtIndexPath(ip);
  if (auto del = delegate()) del->tableViewDidSelectRowAtIndexPath(*this, ip);
}

// Headers are painted into the table itself rather than held as subviews. Their positions come
// from the last layout pass, while titles are asked of the data source at each drawing; a header
// without a title still gets its band.
void UITableView::drawRect(cairo_t* cr, const CGRect&) {
  for (long s = 0; s < static_cast<long>(layout_.size()); ++s) {
    const auto& l = layout_[s];
    if (l.headerHeight <= 0) continue;
    CGRect r{0, l.headerY, bounds().width, l.headerHeight};
    setSourceColor(cr, UIColor{0.93, 0.93, 0.95, 1});
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    if (auto title = titleForHeaderInSection(s))
      drawText(cr, *title, headerFont_, UIColor{0.35, 0.35, 0.4, 1}, NSTextAlignment::left,
               CGRect{r.x + 12, r.y, r.width - 24, r.height}, 1);
  }
}

}  // namespace ui
