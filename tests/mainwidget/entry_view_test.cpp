// The main widget's entry view: which layout an entry takes, what it draws and where a tap
// leads; and the widget declaration by system version.
#include <gtest/gtest.h>

#include "MainWidget/Provider.h"
#include "MainWidget/Velora_widget.h"
#include "MainWidget/Velora_widgetEntryView.h"
#include "foundation/Locale.h"
#include "mainwidget_fixtures.h"
#include "views/Geometry.h"
#include "views/Layout.h"
#include "widgets/Family.h"
#include "widgets/SystemVersion.h"

namespace {

// Builds widget entries, renders the entry view's body and compares what comes out, either as a
// reading of texts, images and links or as laid-out frames. The fixture selects the widget bundle
// and pins the language to US English before each of its tests, because the expected texts are
// literal, then resets the language afterwards. The declaration test runs outside the fixture, so
// it selects the bundle itself; it also changes the system version shared by the whole program and
// puts the default back at the end.
class EntryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mwfix::useWidgetBundle();
    foundation::Locale::setPreferredLanguages({"en-US"});
  }
  void TearDown() override { foundation::Locale::resetPreferredLanguages(); }
};

// Every entry carries an image, even when the identifier is empty, so the cases without a photo
// must be told apart by the identifier and not by a missing picture. The 8 x 6 size gives the 4:3
// shape that the corner test relies on.
SimpleEntry photoEntry(std::string identifier, std::string filter, bool granted, bool bodyVisible) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(8, 6);
  SimpleEntry entry;
  entry.image = imaging::UIImage::withPixels(pixels);
  entry.configuration = ConfigurationIntent::init();
  entry.localIdentifier = std::move(identifier);
  entry.filterName = std::move(filter);
  // Stored in mixed case while the photo layout is expected to draw ENHANCED, so the view has to
  // do the upper-casing.
  entry.title = "Enhanced";
  entry.body = "Save";
  entry.isBodyVisibile = bodyVisible;
  entry.myBoolAutorizzazione = granted;
  return entry;
}

constexpr const char* kNoPhotoText = "No photos found. Take a few photos and they will show up here.";
constexpr const char* kAccessText = "Allow access to your photos to see them here.";

struct LayoutCase {
  const char* name;
  SimpleEntry entry;
  std::vector<std::string> texts;  // as drawn
  std::vector<std::string> assets;
  // Counts pictures made from pixels; images named from the asset catalogue are listed separately
  // above.
  int photos;
  std::optional<std::string> url;
  // Separates two ways of having no link: 1 with an empty url means the layout sets a link but the
  // text made no valid URL, while 0 means the layout sets none at all.
  int urlModifiers;
};

TEST_F(EntryViewTest, EachEntryTakesItsLayoutTextsAndLink) {
  const LayoutCase cases[] = {
      {"photo with a look",
       photoEntry("ABC/L0/001", "film7.png", true, true),
       {"ENHANCED", "Save"},
       {"logoVelora"},
       1,
       "Velora://ABC/L0/001_film7.png_0",
       1},
      {"placeholder entry",
       Provider().placeholder(widgets::Context{}),
       {"", ""},
       {"logoVelora"},
       1,
       "Velora://00__0",
       1},
      {"body hidden: title line only",
       photoEntry("ABC/L0/001", "film1.png", true, false),
       {"ENHANCED"},
       {"logoVelora"},
       1,
       "Velora://ABC/L0/001_film1.png_0",
       1},
      {"identifier that is no URL text",
       photoEntry("AB C", "film1.png", true, true),
       {"ENHANCED", "Save"},
       {"logoVelora"},
       1,
       std::nullopt,
       1},
      {"access granted, no photo",
       photoEntry("", "film3.png", true, true),
       {"", kNoPhotoText},
       {"logoTheme"},
       0,
       std::nullopt,
       0},
      {"access refused, photo",
       photoEntry("ABC/L0/001", "film3.png", false, true),
       {"", kAccessText},
       {"logoTheme"},
       0,
       std::nullopt,
       0},
      {"access refused, no photo",
       photoEntry("", "", false, true),
       {"", kAccessText},
       {"logoTheme"},
       0,
       std::nullopt,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a fresh view from its entry, so nothing carries over from one layout to the
    // next.
    const auto reading = mwfix::readTree(Velora_widgetEntryView{c.entry, true, true}.body());
    EXPECT_EQ(reading.texts, c.texts);
    EXPECT_EQ(reading.assetImages, c.assets);
    EXPECT_EQ(reading.platformImages, c.photos);
    EXPECT_EQ(reading.widgetURL, c.url);
    EXPECT_EQ(reading.widgetURLModifiers, c.urlModifiers);
  }
}

// The photo fills every family; the logo keeps to the top trailing corner and the caption to
// the bottom leading one, 9 points in.
TEST_F(EntryViewTest, PhotoLayoutKeepsItsCornersInEveryFamily) {
  const auto entry = photoEntry("ABC/L0/001", "film7.png", true, true);
  for (auto family : {widgets::WidgetFamily::systemSmall, widgets::WidgetFamily::systemMedium,
                      widgets::WidgetFamily::systemExtraLarge}) {
    const auto size = widgets::metrics(family).size;
    SCOPED_TRACE(widgets::familyName(family));
    const auto laidOut = views::layout(Velora_widgetEntryView{entry, true, true}.body(), size);
    // Without this check, a failed layout would show up only as missing elements further down.
    ASSERT_FALSE(laidOut.error.has_value());
    const views::Element* photo = nullptr;
    const views::Element* logo = nullptr;
    std::vector<const views::Element*> texts;
    for (const auto& element : laidOut.elements) {
      // The logo is recognised by its asset name first, so it can never be taken for the photo;
      // the first remaining image is the photo. Texts are collected in element order, title before
      // body. The pointers refer into laidOut, which must outlive them.
      if (element.kind == "Image" && element.detail.find("logoVelora") != std::string::npos)
        logo = &element;
      else if (element.kind == "Image" && !photo)
        photo = &element;
      if (element.text) texts.push_back(&element);
    }
    ASSERT_TRUE(photo && logo);
    ASSERT_EQ(texts.size(), 2u);
    // Aspect fill: the 4:3 photo covers the widget, centred, and the container cuts the rest.
    const auto& p = photo->frame;
    // The frame may reach past the widget on any side but must leave no gap.
    EXPECT_TRUE(p.x <= 0 && p.y <= 0 && p.x + p.width >= size.width && p.y + p.height >= size.height);
    // Filling scales the photo until one dimension fits exactly, so one offset is zero. On a
    // 150-point square, a 4:3 photo becomes 200 x 150 and starts at x = -25, y = 0.
    EXPECT_TRUE(p.x == 0 || p.y == 0) << "fill touches two opposite edges";
    EXPECT_NEAR(p.x + p.width / 2, size.width / 2, 1e-6);
    EXPECT_NEAR(p.y + p.height / 2, size.height / 2, 1e-6);
    // 44-point frame in the corner, inset by the default padding on its top and trailing edges.
    const double side = 44 - views::kDefaultPadding;
    EXPECT_EQ(logo->frame,
              (imaging::Rect{size.width - views::kDefaultPadding - side, views::kDefaultPadding, side, side}));
    EXPECT_DOUBLE_EQ(texts[0]->frame.x, 9);
    EXPECT_DOUBLE_EQ(texts[1]->frame.x, 9);
    // The body text sits on the bottom margin. The title is only required to start higher, so its
    // exact position may change with the font.
    EXPECT_NEAR(texts[1]->frame.y + texts[1]->frame.height, size.height - 9, 1e-6);
    EXPECT_LT(texts[0]->frame.y, texts[1]->frame.y);
  }
}

TEST_F(EntryViewTest, MessageTextsFollowThePreferredLanguage) {
  // Replaces the fixture's English before the view is built; the fixture resets it afterwards. The
  // empty title stays empty in Italian, and only the message is translated.
  foundation::Locale::setPreferredLanguages({"it-IT"});
  const auto refused = mwfix::readTree(Velora_widgetEntryView{photoEntry("X", "", false, true), true, true}.body());
  EXPECT_EQ(refused.texts, (std::vector<std::string>{"", "Consenti l'accesso alle foto per vederle qui."}));
}

TEST(VeloraWidgetDeclaration, FamiliesMarginsAndBackgroundFollowTheSystemVersion) {
  mwfix::useWidgetBundle();
  using F = widgets::WidgetFamily;
  struct Case {
    int version;
    std::vector<F> families;
    bool marginsDisabled;
    int backgrounds;
  };
  // Versions on both sides of the change are listed: 16 is the last with two families and the
  // system's margins, and 17 the first with the extra large family, margins disabled and a
  // container background.
  const Case cases[] = {{15, {F::systemSmall, F::systemMedium}, false, 0},
                        {16, {F::systemSmall, F::systemMedium}, false, 0},
                        {17, {F::systemSmall, F::systemMedium, F::systemExtraLarge}, true, 1},
                        {18, {F::systemSmall, F::systemMedium, F::systemExtraLarge}, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The version has to be set before the widget's body is built, since the families, margins and
    // background are expected to follow it.
    ASSERT_TRUE(widgets::setSystemVersion(c.version).ok());
    const auto configuration = Velora_widget().body();
    EXPECT_EQ(configuration.kind(), "Velora_widget");
    EXPECT_EQ(configuration.families(), c.families);
    EXPECT_EQ(configuration.marginsDisabled(), c.marginsDisabled);
    EXPECT_EQ(configuration.displayName(), "Smart Filter");
    EXPECT_EQ(configuration.descriptionText(),
              "Your photos, automatically improved with a new film look every half hour.");
    EXPECT_EQ(configuration.definition().intentClassName(), "ConfigurationIntent");
    // The placeholder through the host's side of the declaration, drawn as the host would.
    const auto outcome = configuration.definition().placeholder({});
    // Stops the test before front() is called on a list that might be empty.
    ASSERT_EQ(outcome.entries.size(), 1u);
    const auto reading = mwfix::readTree(outcome.entries.front().view({}));
    // The background is counted in the drawn tree, not in the configuration, so this shows that
    // the entry view follows the system version as well.
    EXPECT_EQ(reading.containerBackgrounds, c.backgrounds);
    EXPECT_EQ(reading.widgetURL, "Velora://00__0");
  }
  // The version outlives this test, so the default is restored for whichever tests run next in the
  // same process.
  ASSERT_TRUE(widgets::setSystemVersion(widgets::kDefaultSystemVersion).ok());
}

}  // namespace
