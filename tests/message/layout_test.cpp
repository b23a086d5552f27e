// Layout step, landscape overlay, language and the hint label of the message extension.
#include <cmath>

#include "MessageFixture.h"

namespace messagetest {
namespace {

using foundation::LogCapture;
using foundation::LogChannel;

// The tolerance absorbs rounding, since expected edges such as 500 / 2.3 have no exact binary
// value. The checks are EXPECT, so one bad edge does not hide the other three, and what names the
// view in the failure text.
void expectRect(const ui::CGRect& r, double x, double y, double w, double h, const std::string& what) {
  EXPECT_NEAR(r.x, x, 1e-6) << what;
  EXPECT_NEAR(r.y, y, 1e-6) << what;
  EXPECT_NEAR(r.width, w, 1e-6) << what;
  EXPECT_NEAR(r.height, h, 1e-6) << what;
}

// One view size with the frames worked out by hand. The picture is always 3:4. In a tall view its
// height is H / 1.2, so 600 gives 500 and a width of 375; otherwise it takes the full height, so
// 300 gives 225. It is then centred: (667 - 225) / 2 = 221.
struct LayoutCase {
  const char* name;
  double W, H;
  const char* model;
  bool big;
  ui::CGRect picture;   // P frame after centring; Q has its size at the origin
  // In these rows half the view height when big (600 gives 300), otherwise H / 1.4 (300 gives
  // about 214.3).
  double sliderHeight;  // S frame height
  // The top is at half the view height, the width is the picture's, and the height is the
  // picture's divided by 2.3.
  ui::CGRect sticker;   // myViewLoghetto frame
  // When big, the tray is as wide as the view and as tall as the picture, with its centre 36
  // points below the view's: 300 + 36 - 250 = 86. Otherwise it fills the strip to the left of the
  // picture, so its width equals picture.x.
  ui::CGRect tray;      // tray frame
  // These two are opposites: the add button shows just where the tray starts hidden.
  double trayAlpha, addAlpha;
};

class Layout : public MessageTest, public ::testing::WithParamInterface<LayoutCase> {};

// Runs once per LayoutCase. The model and the log capture are set up before the view is shown,
// because the layout step reads the one and writes to the other while showing.
TEST_P(Layout, FramesFollowTheViewSize) {
  const LayoutCase& c = GetParam();
  ui::UIDevice::currentDevice().setModel(c.model);
  LogCapture log;
  auto& vc = c.big ? showExpanded(c.W, c.H) : showCompact(c.W, c.H);

  EXPECT_EQ(vc.isBIG, c.big);
  // The controller holds this view weakly, so it has to be locked, and the test stops here if it
  // is gone.
  auto q = vc.previewView.lock();
  ASSERT_TRUE(q);
  expectRect(vc.myViewBgPreviewAndLog->frame(), c.picture.x, c.picture.y, c.picture.width, c.picture.height, "P");
  expectRect(q->frame(), 0, 0, c.picture.width, c.picture.height, "Q");
  expectRect(vc.myButtonScatta->frame(), 0, 0, c.picture.width, c.picture.height, "shutter");
  expectRect(vc.previewLayer->frame(), 0, 0, c.picture.width, c.picture.height, "preview layer");
  expectRect(vc.myViewLoghetto->frame(), c.sticker.x, c.sticker.y, c.sticker.width, c.sticker.height, "sticker");
  expectRect(vc.myTableView->frame(), c.tray.x, c.tray.y, c.tray.width, c.tray.height, "tray");
  EXPECT_EQ(vc.myTableView->alpha(), c.trayAlpha);
  EXPECT_EQ(vc.myButtonAddStickers->alpha(), c.addAlpha);

  // The slider background, rotated a quarter turn, stands 10 points in from the right edge
  // with its centre 10 points above the view's centre.
  ui::CGRect s = vc.myViewBgSlider->frame();
  // The frame of a rotated view is its bounding box, so the height here is the slider's long side.
  // For the 375x600 case the right edge is at 365 and the centre at y = 290.
  EXPECT_NEAR(s.height, c.sliderHeight, 1e-6);
  EXPECT_NEAR(s.x + s.width, c.W - 10, 1e-6);
  EXPECT_NEAR(s.y + s.height / 2, c.H / 2 - 10, 1e-6);
  // The camera switch sits near the picture's top-left corner.
  ui::CGRect b = vc.myButtonChangeCamera->frame();
  // The offsets depend on the button's own size and on the picture's origin, so the switch moves
  // with the picture when that is centred, for example by 102.75 points in the tablet case.
  EXPECT_NEAR(vc.myButtonChangeCamera->center().x, b.width - 13 + c.picture.x, 1e-6);
  EXPECT_NEAR(vc.myButtonChangeCamera->center().y, b.height - 12 + c.picture.y, 1e-6);
  EXPECT_EQ(vc.myLabelTouchToShoot->center(), (ui::CGPoint{c.W / 2, c.H / 2}));

  EXPECT_TRUE(log.contains(LogChannel::system, foundation::formatLog("ALTEZZA VIEW MESSAGE %f", {c.H})));
  EXPECT_TRUE(
      log.contains(LogChannel::system, foundation::formatLog("largezza preview in  MESSAGE %f", {c.picture.width})));
  // Both conditions are needed: TabletCompact has an iPad model but a wide view, so the line about
  // the iPad must be absent there.
  bool pad = c.big && std::string(c.model).find("Pad") != std::string::npos;
  EXPECT_EQ(log.contains(LogChannel::system, "\u00C8 un iPAD"), pad);
  // The table width is logged in the big layout alone, so the compact cases check that the line is
  // missing.
  EXPECT_EQ(log.contains(LogChannel::system, foundation::formatLog("larghezza table :%f", {c.W})), c.big);
}

// The tablet row tells apart what the phone row cannot. At 375x600 the picture is exactly as wide
// as the view, while at 768x900 it is 562.5 wide and the tray still spans 768, so mixing up the
// two widths would fail there.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, Layout,
                         ::testing::Values(LayoutCase{"Phone375x600",
                                                      375,
                                                      600,
                                                      "iPhone",
                                                      true,
                                                      {0, 50, 375, 500},
                                                      300,
                                                      {0, 300, 375, 500 / 2.3},
                                                      {0, 300 + 36 - 250, 375, 500},
                                                      0,
                                                      1},
                                           LayoutCase{"Compact667x300",
                                                      667,
                                                      300,
                                                      "iPhone",
                                                      false,
                                                      {221, 0, 225, 300},
                                                      300 / 1.4,
                                                      {0, 150, 225, 300 / 2.3},
                                                      {0, 0, 221, 300},
                                                      1,
                                                      0},
                                           LayoutCase{"Tablet768x900",
                                                      768,
                                                      900,
                                                      "iPad",
                                                      true,
                                                      {102.75, 75, 562.5, 750},
                                                      450,
                                                      {0, 450, 562.5, 750 / 2.3},
                                                      {0, 450 + 36 - 375, 768, 750},
                                                      0,
                                                      1},
                                           // As tall as wide is not "big": the compact sizes apply.
                                           LayoutCase{"Square400",
                                                      400,
                                                      400,
                                                      "iPhone",
                                                      false,
                                                      {50, 0, 300, 400},
                                                      400 / 1.4,
                                                      {0, 200, 300, 400 / 2.3},
                                                      {0, 0, 50, 400},
                                                      1,
                                                      0},
                                           // The model is only asked when the view is tall.
                                           LayoutCase{"TabletCompact",
                                                      1024,
                                                      300,
                                                      "iPad",
                                                      false,
                                                      {399.5, 0, 225, 300},
                                                      300 / 1.4,
                                                      {0, 150, 225, 300 / 2.3},
                                                      {0, 0, 399.5, 300},
                                                      1,
                                                      0}),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                           // The name becomes the suffix of the test's name, so each must be
                           // unique and made of letters, digits or underscores.
                           return std::string(param.param.name);
                         });

// The layout step sets the tray's alpha from the presentation and does not remember what the user
// chose. A tray opened by a tap is therefore closed after going to compact and back.
TEST_F(MessageTest, ExpandedTrayClosesAgainAtEveryLayoutStep) {
  auto& vc = showExpanded(375, 600);
  vc.myButtonAddStickers->sendActionsForControlEvents(ui::UIControlEventTouchUpInside);
  ASSERT_EQ(vc.myTableView->alpha(), 1);
  presenter_->present(messages::MSMessagesAppPresentationStyleCompact);
  EXPECT_EQ(vc.myTableView->alpha(), 1);  // compact: always open
  EXPECT_EQ(vc.myButtonAddStickers->alpha(), 0);
  presenter_->present(messages::MSMessagesAppPresentationStyleExpanded);
  EXPECT_EQ(vc.myTableView->alpha(), 0);
  EXPECT_EQ(vc.myButtonAddStickers->alpha(), 1);
}

// Pins the order of the layout's log lines: the preview's height is read before the new size is
// applied, its width after. Moving either line past the sizing changes the logged number.
TEST_F(MessageTest, PreviewHeightIsLoggedBeforeAndWidthAfterSizing) {
  auto& vc = showExpanded(375, 600);
  // Capturing starts after the expanded layout, so that lines[0] belongs to the compact one.
  LogCapture log;
  // The size must be set before presenting, as the layout that follows works from it.
  presenter_->setSize(messages::MSMessagesAppPresentationStyleCompact, ui::CGSize{667, 300});
  presenter_->present(messages::MSMessagesAppPresentationStyleCompact);
  EXPECT_FALSE(vc.isBIG);
  auto lines = log.systemLines();
  // An assertion rather than an expectation, because the lines are indexed next.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ALTEZZA VIEW MESSAGE 300.000000");
  EXPECT_EQ(lines[1], "ALTEZZA preview in  MESSAGE 500.000000");  // the expanded picture's height
  // 300 * 3 / 4 = 225, the new picture's width.
  EXPECT_EQ(lines[2], "largezza preview in  MESSAGE 225.000000");
}

TEST_F(MessageTest, HintShowsAtEachLayoutAndFadesTwoSecondsLater) {
  auto& vc = showExpanded(375, 600);
  auto& label = *vc.myLabelTouchToShoot;
  EXPECT_EQ(label.alpha(), 0);  // model value: the fade is under way
  EXPECT_EQ(label.layer()->presentationOpacity(), 1);
  foundation::Clock::step(2.0);
  EXPECT_EQ(label.layer()->presentationOpacity(), 1);
  foundation::Clock::step(0.15);
  // Only the bounds are checked: with an ease-out curve the value halfway through the time is not
  // one half.
  double mid = label.layer()->presentationOpacity();
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1);
  foundation::Clock::step(0.15);
  EXPECT_EQ(label.layer()->presentationOpacity(), 0);
  ASSERT_TRUE(label.layer()->opacityAnimation());
  EXPECT_EQ(label.layer()->opacityAnimation()->curve, ui::AnimationCurve::easeOut);
}

// Calling view() runs the load step without any presentation, so what is checked here does not
// come from showing the extension at a size.
TEST_F(MessageTest, LoadRoundsAndRotatesTheSliderBackground) {
  auto& vc = make();
  vc.view();
  EXPECT_EQ(vc.myViewBgSlider->layer()->cornerRadius(), 12);
  // Minus a quarter turn, -pi / 2 in radians.
  EXPECT_DOUBLE_EQ(ui::CGAffineTransformGetAngle(vc.myViewBgSlider->transform()), -1.5707963267948966);
  EXPECT_EQ(vc.myArrStickers.size(), 32u);
  EXPECT_EQ(vc.myArrStickers.front(), "0.png");
  EXPECT_EQ(vc.myArrStickers.back(), "31.png");
  EXPECT_EQ(vc.myViewOnlyItalian->alpha(), 0);
  // The load step fades the hint after 8 seconds.
  ASSERT_TRUE(vc.myLabelTouchToShoot->layer()->opacityAnimation());
  // The comparison is exact, so the clock must not be stepped between view() and this line.
  EXPECT_EQ(vc.myLabelTouchToShoot->layer()->opacityAnimation()->beginSeconds,
            foundation::Clock::now().secondsSince1970 + 8.0);
}

struct OverlayCase {
  long orientation;
  double alpha;  // -1: left as it was (0.5)
};

// Orientations 3 and 4 show the overlay and centre it, 1 and 2 hide it, and the other values tried
// change nothing.
TEST_F(MessageTest, LandscapeOverlayFollowsTheOrientation) {
  auto& vc = showExpanded(375, 600);
  const OverlayCase cases[] = {{3, 1}, {4, 1}, {1, 0}, {2, 0}, {0, -1}, {5, -1}, {-1, -1}};
  for (const auto& c : cases) {
    // Reset on each pass to values that no branch produces. Without this, orientation 0 would
    // inherit the alpha of the case before it, and "unchanged" could not be told from "hidden".
    vc.myViewOnlyItalian->setAlpha(0.5);
    vc.myViewOnlyItalian->setCenter(ui::CGPoint{1, 1});
    presenter_->rotate(c.orientation);
    double expected = c.alpha < 0 ? 0.5 : c.alpha;
    EXPECT_EQ(vc.myViewOnlyItalian->alpha(), expected) << "orientation " << c.orientation;
    // Only showing moves the overlay, to the middle of the 375x600 view. Hiding it leaves the
    // centre at the marker point.
    ui::CGPoint centre = c.alpha == 1 ? ui::CGPoint{187.5, 300} : ui::CGPoint{1, 1};
    EXPECT_EQ(vc.myViewOnlyItalian->center(), centre) << "orientation " << c.orientation;
  }
}

// The Italian text needs the first preferred language to be exactly "it-IT". A bare "it" does not
// match, nor does "it-IT" in second place; the label then keeps the text it was defined with.
TEST_F(MessageTest, OnlyItItGetsTheItalianOverlayText) {
  const std::string fromDefinition = "Rotate the device to portrait to use Velora Camera";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"it-IT"}, "Ruota il dispositivo in Verticale per usare Velora Camera"},
      {{"it"}, fromDefinition},
      {{"it-CH", "it-IT"}, fromDefinition},
      {{"en-US"}, fromDefinition},
  };
  for (const auto& [languages, text] : cases) {
    // Set before the controller is made and loaded, since loading picks the text. Each case makes
    // its own controller, so a text replaced earlier cannot carry over.
    foundation::Locale::setPreferredLanguages(languages);
    LogCapture log;
    auto& vc = make();
    vc.view();
    EXPECT_EQ(vc.myLabelOnlyItalian->text(), text) << languages[0];
    EXPECT_TRUE(log.contains(LogChannel::system, "Lingua : " + languages[0]));
  }
}

}  // namespace
}  // namespace messagetest
