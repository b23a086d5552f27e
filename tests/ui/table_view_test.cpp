// Table view: layout from the delegate, cells from prototypes and their reuse, taps.
#include <gtest/gtest.h>

#include "ui/TableView.h"

namespace {
using namespace ui;

// Checks a one-section table's layout, cell reuse, taps and the loss of its data source. A single
// object serves as data source and delegate: it gives row 0 a height of 10 and the other rows 50,
// and records selections. The factory the fixture registers counts the cells it makes, which is
// how a test tells a new cell from a reused one. The table is 200 points high and its content
// 1050, so scrolling decides which rows have cells.
struct Source : UITableViewDataSource, UITableViewDelegate {
  long rows = 20;
  int made = 0;
  std::vector<NSIndexPath> selected;
  long tableViewNumberOfRowsInSection(UITableView&, long) override { return rows; }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& t, NSIndexPath) override {
    return t.dequeueReusableCellWithIdentifier("cell");
  }
  double tableViewHeightForRowAtIndexPath(UITableView&, NSIndexPath ip) override { return ip.row == 0 ? 10 : 50; }
  double tableViewHeightForHeaderInSection(UITableView&, long) override { return 30; }
  double tableViewHeightForFooterInSection(UITableView&, long) override { return 60; }
  void tableViewDidSelectRowAtIndexPath(UITableView&, NSIndexPath ip) override { selected.push_back(ip); }
};

class TableView : public ::testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<Source>();
    table = std::make_shared<UITableView>();
    table->setFrame(CGRect{0, 0, 100, 200});
    // The factory reaches the counter through the fixture's source, so it must not run after a
    // test has reset that pointer.
    table->registerPrototype("cell", [this] {
      ++source->made;
      return std::make_shared<UITableViewCell>();
    });
    table->setDataSource(source);
    table->setDelegate(source);
    table->reloadData();
  }
  std::shared_ptr<Source> source;
  std::shared_ptr<UITableView> table;
};

TEST_F(TableView, RowsStackUnderTheHeaderAndAboveTheFooter) {
  EXPECT_EQ(table->rectForHeaderInSection(0), (CGRect{0, 0, 100, 30}));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (CGRect{0, 30, 100, 10}));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (CGRect{0, 40, 100, 50}));
  // Row 0 ends at 30 + 10 = 40 and nineteen rows of 50 follow, so the footer starts at 990.
  EXPECT_EQ(table->rectForFooterInSection(0), (CGRect{0, 40 + 19 * 50, 100, 60}));
  EXPECT_EQ(table->contentHeight(), 30 + 10 + 19 * 50 + 60);
  // Rows run from 0 to 19; one past the end gives the empty rectangle.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 20}), CGRect{});
}

TEST_F(TableView, OnlyVisibleRowsHaveCellsAndScrolledOutCellsAreReused) {
  // 0..200: header 30, row 0 (30..40), rows 1..4 (40..240): five cells.
  EXPECT_EQ(table->visibleCells().size(), 5u);
  EXPECT_EQ(source->made, 5);
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 4}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5}));
  // Now 600..800 shows: row 12 spans 590..640 and row 16 790..840, again five rows, so the five
  // existing cells are enough.
  table->setContentOffset(CGPoint{0, 600});
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 12}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(source->made, 5);  // every new row took a cell that had scrolled out
  for (const auto& cell : table->visibleCells()) EXPECT_EQ(cell->superview(), table);
}

TEST_F(TableView, TapSelectsScrollsAndTellsTheDelegate) {
  // Row 15 spans 740..790, below the visible 200 points, so it can only have a cell afterwards if
  // the tap scrolled to it.
  table->tapRowAtIndexPath({0, 15});
  ASSERT_EQ(source->selected.size(), 1u);
  EXPECT_EQ(source->selected[0], (NSIndexPath{0, 15}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{0, 15}));
  auto cell = table->cellForRowAtIndexPath({0, 15});
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->isSelected());
  table->tapRowAtIndexPath({0, 99});  // no such row
  table->tapRowAtIndexPath({1, 0});
  EXPECT_EQ(source->selected.size(), 1u);
}

TEST_F(TableView, UnknownIdentifiersAndAGoneDataSourceGiveNothing) {
  EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("other"));
  source.reset();  // held weakly
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);
  EXPECT_TRUE(table->visibleCells().empty());
}

}  // namespace
