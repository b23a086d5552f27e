/*
 * Looks up texts in a fixture bundle under different preferred languages and checks what comes
 * back when a text, a catalogue or the main bundle is lacking. The preferred languages are
 * process-wide and must be set before the bundle that should use them is built. Tests that set
 * them reset them afterwards. The last tests cover reading languages from the environment and
 * refusing resource names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/Bundle.h"
#include "foundation/Locale.h"
#include "foundation/Log.h"

using namespace foundation;

namespace {

struct LocalizedCase {
  const char* language;
  const char* key;
  const char* expected;
};

TEST(Localized, TextsByLanguageWithKeysAsFallback) {
  const LocalizedCase cases[] = {
      {"it-IT", "Save", "Salva"},
      {"it-IT", "Foto mancanti", "Nessuna foto trovata: scattane qualcuna!"},
      {"it-IT", "Auto req", "Auto req"},  // no text: the key itself
      {"it-IT", "", ""},                  // the catalogue header never comes back
      {"en-US", "Save", "Save it"},
      {"en-US", "Foto mancanti", "Foto mancanti"},
      {"en-US", "", ""},
      {"de-DE", "Save", "Save it"},  // no German catalogue: English
  };
  for (const LocalizedCase& c : cases) {
    Locale::setPreferredLanguages({c.language});
    Bundle bundle(FIXTURE_BUNDLE);  // a new bundle reads its catalogue for the current language
    EXPECT_EQ(bundle.localizedString(c.key), c.expected) << c.language << " '" << c.key << "'";
  }
  Locale::resetPreferredLanguages();
}

TEST(Localized, MainBundleLookups) {
  Locale::setPreferredLanguages({"it"});
  Bundle::setMain(std::make_shared<Bundle>(FIXTURE_BUNDLE));
  EXPECT_EQ(NSLocalizedString("Save"), "Salva");
  // With no main bundle, a lookup gives the key back.
  Bundle::setMain(nullptr);
  EXPECT_EQ(NSLocalizedString("Save"), "Save");
  Locale::resetPreferredLanguages();
}

TEST(Localized, CorruptCatalogueFallsBackToKeysWithOneMessage) {
  auto dir = std::filesystem::temp_directory_path() / ("corrupt-" + std::to_string(getpid()) + ".bundle");
  std::filesystem::create_directories(dir / "locale/en/LC_MESSAGES");
  // The file exists but its content is no catalogue, which is a different case from a language
  // without one.
  std::ofstream(dir / "locale/en/LC_MESSAGES/Localizable.mo") << "\xde\x12\x04\x95 not really a catalogue";
  Locale::setPreferredLanguages({"en"});
  // Capture starts before the bundle is built, so the message is caught whether it comes from
  // loading or from the first lookup.
  LogCapture capture;
  Bundle bundle(dir);
  EXPECT_EQ(bundle.localizedString("Save"), "Save");
  EXPECT_EQ(bundle.localizedString(""), "");
  // Two lookups were made, yet the broken file is reported once.
  ASSERT_EQ(capture.diagnostics().size(), 1u);
  EXPECT_NE(capture.diagnostics()[0].find("Localizable.mo"), std::string::npos);
  Locale::resetPreferredLanguages();
  std::filesystem::remove_all(dir);
}

TEST(Localized, LanguagesComeFromTheEnvironment) {
  // Drops any list set in code, so that the environment decides.
  Locale::resetPreferredLanguages();
  setenv("LANGUAGE", "", 1);
  // The encoding suffix is dropped and the underscore becomes a hyphen, giving it-IT.
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"it-IT"});
  // LC_ALL still names Italian here, so this also shows that a non-empty LANGUAGE wins. Its
  // entries are split at the colon and keep their order.
  setenv("LANGUAGE", "fr_CA:en", 1);
  EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"fr-CA", "en"}));
  setenv("LANGUAGE", "", 1);
  // The C locale names no language, and en-US stands in for it.
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"en-US"});
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
}

TEST(Bundle, ResourcesByNameNeverLeaveTheBundle) {
  // A climbing path, a path through subdirectories, an empty name and an absent file all give no
  // path.
  Bundle bundle(FIXTURE_BUNDLE);
  EXPECT_FALSE(bundle.pathForResource("../fixture.bundle"));
  EXPECT_FALSE(bundle.pathForResource("locale/en/LC_MESSAGES/Localizable.mo"));
  EXPECT_FALSE(bundle.pathForResource(""));
  EXPECT_FALSE(bundle.pathForResource("missing.png"));
}

}  // namespace
