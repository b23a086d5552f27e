// The main widget's entry view: which layout an entry takes, what it draws and where a tap
// leads; and the widget declaration by system version.
#include <gtest/gtest.h>

#include "MainWidget/Provider.h"
#include "MainWidget/Velora_widget.h"
#include "MainWidget/Velora_widgetEntryView.h"
#include "foundation/Locale.h"
#include "mainwidget_fixtures.h"
#include "widgets/SystemVersion.h"

namespace {

class EntryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mwfix::useWidgetBundle();
    foundation::Locale::setPreferredLanguages({"en-US"});
  }
  void TearDown() override { foundation::Locale::resetPreferredLanguages(); }
};

SimpleEntry photoEntry(std::string identifier, std::string filter, bool granted, bool bodyVisible) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(8, 6);
  SimpleEntry entry;
  entry.image = imaging::UIImage::withPixels(pixels);
  entry.configuration = ConfigurationIntent::init();
  entry.localIdentifier = std::move(identifier);
  entry.filterName = std::move(filter);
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
  std::vector<std::string> texts;
  std::vector<std::string> assets;
  int photos;
  std::vector<std::optional<std::string>> urls;
};

TEST_F(EntryViewTest, EachEntryTakesItsLayoutTextsAndLink) {
  const LayoutCase cases[] = {
      {"photo with a look", photoEntry("ABC/L0/001", "film7.png", true, true), {"Enhanced", "Save"},
       {"logoVelora"}, 1, {"Velora://ABC/L0/001_film7.png_0"}},
      {"placeholder entry", makePlaceholderEntry(), {"", ""}, {"logoVelora"}, 1, {"Velora://00__0"}},
      {"body hidden: title line only", photoEntry("ABC/L0/001", "film1.png", true, false), {"Enhanced"},
       {"logoVelora"}, 1, {"Velora://ABC/L0/001_film1.png_0"}},
      {"identifier that is no URL text", photoEntry("AB C", "film1.png", true, true), {"Enhanced", "Save"},
       {"logoVelora"}, 1, {std::nullopt}},
      {"access granted, no photo", photoEntry("", "film3.png", true, true), {"", kNoPhotoText}, {"logoTheme"}, 0, {}},
      {"access refused, photo", photoEntry("ABC/L0/001", "film3.png", false, true), {"", kAccessText},
       {"logoTheme"}, 0, {}},
      {"access refused, no photo", photoEntry("", "", false, true), {"", kAccessText}, {"logoTheme"}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reading = mwfix::readTree(Velora_widgetEntryView{c.entry, true, true}.body());
    EXPECT_EQ(reading.texts, c.texts);
    EXPECT_EQ(reading.assetImages, c.assets);
    EXPECT_EQ(reading.platformImages, c.photos);
    EXPECT_EQ(reading.urls, c.urls);
  }
}

TEST_F(EntryViewTest, MessageTextsFollowThePreferredLanguage) {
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
  const Case cases[] = {{15, {F::systemSmall, F::systemMedium}, false, 0},
                        {16, {F::systemSmall, F::systemMedium}, false, 0},
                        {17, {F::systemSmall, F::systemMedium, F::systemExtraLarge}, true, 1},
                        {18, {F::systemSmall, F::systemMedium, F::systemExtraLarge}, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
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
    ASSERT_EQ(outcome.entries.size(), 1u);
    const auto reading = mwfix::readTree(outcome.entries.front().view({}));
    EXPECT_EQ(reading.containerBackgrounds, c.backgrounds);
    EXPECT_EQ(reading.urls, (std::vector<std::optional<std::string>>{"Velora://00__0"}));
  }
  ASSERT_TRUE(widgets::setSystemVersion(widgets::kDefaultSystemVersion).ok());
}

}  // namespace
