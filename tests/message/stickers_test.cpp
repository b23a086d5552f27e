// The sticker tray, its toggle and the composed picture sent to the conversation.
#include "MessageFixture.h"

namespace messagetest {
namespace {

using foundation::LogCapture;
using foundation::LogChannel;

// Header and row heights depend on the presentation, while the row count, title and footer do not.
// Row 0, the one that clears the sticker, has its own height.
TEST_F(MessageTest, TrayRowsAndSizesInBothPresentations) {
  struct Case {
    bool expanded;
    double header, row0, row;
  };
  for (const Case& c : {Case{false, 30, 50, 80}, Case{true, 0, 70, 160}}) {
    auto& vc = c.expanded ? showExpanded(375, 600) : showCompact(667, 300);
    auto& tray = *vc.myTableView;
    ASSERT_EQ(tray.numberOfSections(), 1);
    ASSERT_EQ(tray.numberOfRowsInSection(0), 32);
    // The title is there in both presentations; in the expanded one only the header's zero height
    // keeps it from taking space.
    EXPECT_EQ(tray.titleForHeaderInSection(0), std::optional<std::string>("Stickers"));
    EXPECT_EQ(tray.rectForHeaderInSection(0).height, c.header);
    EXPECT_EQ(tray.rectForRowAtIndexPath({0, 0}).height, c.row0);
    for (long r = 1; r < 32; ++r) EXPECT_EQ(tray.rectForRowAtIndexPath({0, r}).height, c.row) << r;
    EXPECT_EQ(tray.rectForFooterInSection(0).height, 60);
    // Compact: 30 + 50 + 31 * 80 + 60 = 2620. Expanded: 0 + 70 + 31 * 160 + 60 = 5090.
    EXPECT_EQ(tray.contentHeight(), c.header + c.row0 + 31 * c.row + 60);
  }
}

TEST_F(MessageTest, CellsShowTheirStickerOnWhite) {
  LogCapture log;
  auto& vc = showCompact(667, 300);
  // The table hands out the base cell type, so the cast also checks that the tray supplies its own
  // class.
  auto cell = std::dynamic_pointer_cast<TableViewCell>(vc.myTableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->myImageSticker);
  EXPECT_EQ(cell->myImageSticker->backgroundColor(), ui::UIColor::whiteColor());
  ASSERT_TRUE(cell->myImageSticker->image());
  EXPECT_TRUE(near(at(*cell->myImageSticker->image(), 5, 5), kRed));
  EXPECT_TRUE(log.contains(LogChannel::system, "Stampo oggetti arr 1.png"));
  // A name without a bundle picture: no picture and nothing logged about it.
  auto missing = std::dynamic_pointer_cast<TableViewCell>(vc.myTableView->cellForRowAtIndexPath({0, 3}));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->myImageSticker->image());
  // Scrolling reuses cells: a cell that scrolled out comes back for another row.
  vc.myTableView->setContentOffset(ui::CGPoint{0, 1500});
  // At offset 1500 the top row is 18, which spans 1440 to 1520, so rows 1 and 3 are far out of
  // sight.
  auto later = vc.myTableView->visibleCells();
  EXPECT_FALSE(later.empty());
  // Compares objects, not contents. The test still holds both old cells, so a match cannot be a
  // new cell at a freed address. Either one will do, as the test does not fix which is reused
  // first.
  EXPECT_TRUE(std::any_of(later.begin(), later.end(), [&](const auto& c) { return c == cell || c == missing; }));
}

// Row 0 stands for no sticker, although the name list has an entry for it. A sticker is chosen
// first, so that an image that was never set cannot pass for one that was cleared.
TEST_F(MessageTest, ChoosingRowZeroAfterAStickerClearsIt) {
  auto& vc = showCompact(667, 300);
  vc.myTableView->tapRowAtIndexPath({0, 2});
  ASSERT_TRUE(vc.myImageViewLoghetto->image());
  EXPECT_TRUE(near(at(*vc.myImageViewLoghetto->image(), 0, 0), kGreen));
  vc.myTableView->tapRowAtIndexPath({0, 0});
  EXPECT_FALSE(vc.myImageViewLoghetto->image());
  EXPECT_EQ(vc.myTableView->alpha(), 1);  // compact: the tray stays
}

TEST_F(MessageTest, ChoosingInTheExpandedTrayFadesItOut) {
  auto& vc = showExpanded(375, 600);
  vc.myButtonAddStickers->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  // Lets the 0.3 second fade-in finish, so that the fade-out measured below starts from full
  // opacity.
  foundation::Clock::step(0.3);
  ASSERT_EQ(vc.myTableView->layer()->presentationOpacity(), 1);
  vc.myTableView->tapRowAtIndexPath({0, 1});
  // The model value is 0 as soon as the row is tapped, while what is on screen only reaches 0
  // after another 0.3 seconds.
  EXPECT_EQ(vc.myTableView->alpha(), 0);
  EXPECT_EQ(vc.myTableView->layer()->presentationOpacity(), 1);
  foundation::Clock::step(0.15);
  EXPECT_GT(vc.myTableView->layer()->presentationOpacity(), 0);
  foundation::Clock::step(0.15);
  EXPECT_EQ(vc.myTableView->layer()->presentationOpacity(), 0);
}

// The toggle compares alpha with exactly 0: even 0.001 counts as open and closes the tray. The
// triangle in the title points up after opening and down after closing.
TEST_F(MessageTest, AddStickersOpensOnlyAFullyHiddenTray) {
  auto& vc = showExpanded(375, 600);
  struct Case {
    double before, after;
    const char* title;
  };
  for (const Case& c : {Case{0, 1, "ADD STICKERS \u25B3"}, Case{1, 0, "ADD STICKERS \u25BD"},
                        Case{0.5, 0, "ADD STICKERS \u25BD"}, Case{0.001, 0, "ADD STICKERS \u25BD"}}) {
    vc.myTableView->setAlpha(c.before);
    vc.myButtonAddStickers->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
    EXPECT_EQ(vc.myTableView->alpha(), c.after) << c.before;
    EXPECT_EQ(vc.myButtonAddStickers->titleForState(ui::UIControlStateNormal), std::optional<std::string>(c.title));
    auto animation = vc.myTableView->layer()->opacityAnimation();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration, 0.3);
    EXPECT_EQ(animation->curve, ui::AnimationCurve::linear);
  }
}

// The written JPEG: the shot over the whole canvas, the sticker in its lower half.
TEST_F(MessageTest, CompositionIsAThreeByFourCanvasWithTheStickerInItsLowerHalf) {
  LogCapture log;
  // The canvas size follows the view width: 375 * 2 = 750 points wide and 750 * 4 / 3 = 1000 high.
  auto& vc = showExpanded(375, 600);
  // The expanded tray starts hidden, so it is opened before a row is tapped.
  vc.myButtonAddStickers->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  vc.myTableView->tapRowAtIndexPath({0, 1});
  shoot();

  // An x of 10000 keeps the canvas far outside the 375 point wide view while it still has a frame
  // to be drawn from.
  EXPECT_EQ(vc.myViewBgImageConLogoDaSalvare->frame(), (ui::CGRect{10000, 0, 750, 1000}));
  EXPECT_EQ(vc.myImageViewLoghettoDaSalvare->frame(), (ui::CGRect{0, 500, 750, 500}));
  EXPECT_TRUE(log.contains(LogChannel::system, "Larghezza Foto Da Salvare 750.000000"));
  EXPECT_TRUE(log.contains(LogChannel::system, "aggiorno conc"));
  std::string temp = foundation::NSTemporaryDirectory() + "temp.jpg";
  EXPECT_TRUE(
      log.contains(LogChannel::system, "URL IMAGE " + foundation::URL::fileURLWithPath(temp, false).absoluteString()));

  auto attachments = conversation_->attachments();
  ASSERT_EQ(attachments.size(), 1u);
  auto picture = imaging::decodeImageFile(attachments[0]);
  ASSERT_TRUE(picture.ok());
  const auto& p = **picture;
  // Three pixels per point: 750 * 3 = 2250 and 1000 * 3 = 3000.
  ASSERT_EQ(p.pixelWidth(), 2250);
  ASSERT_EQ(p.pixelHeight(), 3000);
  // Colours are compared with near because JPEG is lossy.
  EXPECT_TRUE(near(at(p, 1125, 750), kBlue));   // upper half: the shot
  EXPECT_TRUE(near(at(p, 1125, 1480), kBlue));  // just above the lower half
  EXPECT_TRUE(near(at(p, 1125, 2250), kRed));   // centre of the lower half: the sticker
  // The sticker's box is 750x500 points, so a square one is drawn 500 wide, from x = 125 to 625,
  // or pixels 375 to 1875. Column 20 lies outside that.
  EXPECT_TRUE(near(at(p, 20, 2250), kBlue));    // aspect fit: the square sticker leaves the sides
  // The extension then asks for the compact presentation.
  EXPECT_EQ(vc.requestedPresentationStyles(), std::vector<long>{0});
  // The request is also carried out, so the controller ends up compact.
  EXPECT_EQ(vc.presentationStyle(), messages::MSMessagesAppPresentationStyleCompact);
}

// Both shots are written to the same temp.jpg, so this checks that an attachment does not change
// when the next shot replaces that file, and that a cleared sticker is gone from the next picture.
TEST_F(MessageTest, TwoShotsEachInsertWhatWasShot) {
  auto& vc = showCompact(667, 300);
  vc.myTableView->tapRowAtIndexPath({0, 1});
  shoot();
  vc.myTableView->tapRowAtIndexPath({0, 0});
  shoot();
  auto attachments = conversation_->attachments();
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0].filename(), "001-temp.jpg");
  EXPECT_EQ(attachments[1].filename(), "002-temp.jpg");
  // Compact view: W = 667, so the canvas is 1334 x 1778.67 points, 4002 x 5336 pixels.
  auto first = imaging::decodeImageFile(attachments[0]);
  auto second = imaging::decodeImageFile(attachments[1]);
  ASSERT_TRUE(first.ok() && second.ok());
  int w = (*first)->pixelWidth(), h = (*first)->pixelHeight();
  EXPECT_EQ(w, 4002);
  EXPECT_EQ(h, 5336);
  // The sample point (2001, 4002) is the centre of the lower half, where the sticker is drawn.
  EXPECT_TRUE(near(at(**first, w / 2, h * 3 / 4), kRed));
  EXPECT_TRUE(near(at(**second, w / 2, h * 3 / 4), kBlue));  // no sticker the second time
  // temp.jpg now holds the second shot; the first attachment kept its own content.
  auto temp = imaging::decodeImageFile(foundation::NSTemporaryDirectory() + "temp.jpg");
  ASSERT_TRUE(temp.ok());
  EXPECT_TRUE(near(at(**temp, w / 2, h * 3 / 4), kBlue));
  // One request per shot, even though the view is already compact.
  EXPECT_EQ(vc.requestedPresentationStyles().size(), 2u);
}

TEST_F(MessageTest, TemporaryDirectoryIsPrivate) {
  std::string dir = foundation::NSTemporaryDirectory();
  // Stops here on an empty string, as back() below would be undefined.
  ASSERT_FALSE(dir.empty());
  // Callers append a file name directly, as in NSTemporaryDirectory() + "temp.jpg", so the slash
  // has to be there.
  EXPECT_EQ(dir.back(), '/');
  // Read, write and enter for the owner, nothing for group and others.
  EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace messagetest
