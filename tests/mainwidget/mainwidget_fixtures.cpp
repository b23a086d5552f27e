/*
 * Sets up a private world for the widget tests and reads back what they produce. A test
 * environment makes the folders and sets the home, data and time zone variables before the first
 * test runs; the path it leaves in a static member is the base of the folders made later, so those
 * helpers work only once tests are running. The library path and the bundle are process-wide and
 * stay until a later call replaces them. Two environment variables carry the root and the result
 * file into a child run.
 */
#include "mainwidget_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <variant>

#include "foundation/Bundle.h"
#include "imaging/Codecs.h"
#include "photos/Importer.h"
#include "photos/Library.h"
#include "photos/PHPhotoLibrary.h"
#include "views/Layout.h"
#include "views/Node.h"

namespace fs = std::filesystem;

namespace mwfix {
namespace {

constexpr const char* kRootVariable = "VELORA_MAINWIDGET_TEST_ROOT";
constexpr const char* kResultVariable = "VELORA_MAINWIDGET_FRESH_RESULT";

// One root per test run; a child run of the binary (inFreshProcess) inherits it and works in a
// folder of its own below it. Only the process that made the root removes it.
class TestHome : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* inherited = std::getenv(kRootVariable)) {
      root_ = inherited;
    } else {
      // mkdtemp replaces the X characters in place, so it needs a writable string, and that string
      // then holds the real path.
      std::string pattern = (fs::temp_directory_path() / "velora-mainwidget-XXXXXX").string();
      ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
      root_ = pattern;
      owner_ = true;
      ::setenv(kRootVariable, root_.c_str(), 1);
    }
    own_ = root_ / std::to_string(::getpid());
    fs::create_directories(own_ / "xdg-data");
    fs::create_directories(own_ / "home");
    ::setenv("XDG_DATA_HOME", (own_ / "xdg-data").c_str(), 1);
    ::setenv("HOME", (own_ / "home").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (owner_) {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    }
  }
  static fs::path own_;

 private:
  fs::path root_;
  bool owner_ = false;
};
fs::path TestHome::own_;

// Registering during static initialisation gets the environment in before the tests start;
// GoogleTest takes ownership and deletes it.
[[maybe_unused]] const auto* const kHome = ::testing::AddGlobalTestEnvironment(new TestHome);

void writeJpeg(const fs::path& file, int width, int height, int seed) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels->row(y);
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = static_cast<std::uint8_t>((x * 255) / width);
      row[x * 4 + 1] = static_cast<std::uint8_t>((y * 255) / height);
      // Only blue depends on the seed, so photos of the same size still differ. The cast keeps the
      // low byte: seed 7 gives 259, stored as 3.
      row[x * 4 + 2] = static_cast<std::uint8_t>(seed * 37);
      row[x * 4 + 3] = 255;
    }
  }
  auto image = imaging::UIImage::withPixels(pixels);
  auto bytes = imaging::encodeJPEG(*image, 0.9);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
}

// Walks the nodes depth first, adding to the same reading. A stack's list of children is read
// inside the visit, and the single child of a node after it. A null node ends the branch.
void read(const views::NodePtr& node, TreeReading& reading) {
  if (!node) return;
  std::visit(
      [&](const auto& payload) {
        using P = std::decay_t<decltype(payload)>;
        // The payload types have different members, so the branch must be chosen at compile time;
        // a plain if wouldn't compile.
        if constexpr (std::is_same_v<P, views::node::Image>) {
          if (const auto* name = std::get_if<std::string>(&payload.source)) reading.assetImages.push_back(*name);
          if (std::holds_alternative<imaging::Image>(payload.source)) ++reading.platformImages;
        } else if constexpr (std::is_same_v<P, views::node::Stack>) {
          for (const auto& child : payload.children) read(child, reading);
        } else if constexpr (std::is_same_v<P, views::node::WidgetURL>) {
          ++reading.widgetURLModifiers;
        } else if constexpr (std::is_same_v<P, views::node::ContainerBackground>) {
          ++reading.containerBackgrounds;
        }
      },
      node->payload);
  read(node->child, reading);
}

}  // namespace

fs::path processRoot() { return TestHome::own_; }

fs::path freshFolder(const std::string& name) {
  static int counter = 0;
  // The counter runs across all names, so a first useLibrary call gives library-1 and originals-2,
  // and repeats never share a folder.
  fs::path folder = processRoot() / (name + "-" + std::to_string(++counter));
  fs::create_directories(folder);
  return folder;
}

std::vector<std::string> useLibrary(const std::vector<FixturePhoto>& photos, int authorizationStatus) {
  const fs::path folder = freshFolder("library");
  const fs::path originals = freshFolder("originals");
  auto library = photos::Library::open(folder, photos::Library::OpenMode::create);
  EXPECT_TRUE(library.ok()) << library.error().message;
  if (!library.ok()) return {};
  std::vector<std::string> identifiers;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const fs::path file = originals / ("photo" + std::to_string(i) + ".jpg");
    writeJpeg(file, photos[i].width, photos[i].height, static_cast<int>(i));
    auto event = photos::importFile(*library.value(), file);
    EXPECT_EQ(event.outcome, photos::ImportOutcome::imported) << event.reason;
    identifiers.push_back(event.localIdentifier);
  }
  EXPECT_TRUE(library.value()->setAuthorizationStatus(authorizationStatus).ok());
  photos::PHPhotoLibrary::setLibraryPath(folder);
  return identifiers;
}

void useNoLibrary() { photos::PHPhotoLibrary::setLibraryPath(freshFolder("no-library") / "missing"); }

void useWidgetBundle() {
  const char* build = std::getenv("VELORA_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "VELORA_BUILD_DIR is set by CTest";
  const fs::path bundle = fs::path(build) / "extensions" / "Velora-widget.bundle";
  ASSERT_TRUE(fs::is_directory(bundle)) << bundle;
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(bundle));
}

foundation::Date localTime(int hour, int minute, int dayOffset) {
  std::tm parts{};
  parts.tm_year = 2026 - 1900;
  parts.tm_mon = 11;
  // mktime carries an overflowing day or hour into the next unit and reads TZ, so this counts on
  // the environment's UTC. localTime(0, 30) gives 1797553800 seconds.
  parts.tm_mday = 18 + dayOffset;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_isdst = -1;
  return foundation::Date{static_cast<double>(std::mktime(&parts))};
}

nlohmann::json inFreshProcess(const std::function<nlohmann::json()>& body) {
  // The threadsafe style starts the binary anew for the death test instead of only forking, which
  // is what gives fresh singletons.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  fs::path resultFile;
  // The child finds the parent's file here; a name of its own would lie in its own folder, where
  // the parent doesn't look.
  if (const char* inherited = std::getenv(kResultVariable)) {
    resultFile = inherited;
  } else {
    resultFile = freshFolder("fresh-result") / "result.json";
    ::setenv(kResultVariable, resultFile.c_str(), 1);
  }
  // Only the child runs this block. The stream closes at the end of its statement, and _Exit then
  // leaves without running static destructors or the rest of the test.
  EXPECT_EXIT(
      {
        std::ofstream(resultFile) << body().dump();
        std::fflush(nullptr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv(kResultVariable);
  std::ifstream in(resultFile);
  if (!in) return nlohmann::json();
  // Parsing without exceptions turns broken text into a discarded value, while a file that can't
  // be opened gives null.
  return nlohmann::json::parse(in, nullptr, false);
}

// A missing image is written as -1 by -1, and the relevance key is left out when the entry has
// none.
nlohmann::json describeEntry(const SimpleEntry& entry) {
  nlohmann::json json = {
      {"date", entry.date.secondsSince1970},
      {"imageWidth", entry.image ? entry.image->pixelWidth() : -1},
      {"imageHeight", entry.image ? entry.image->pixelHeight() : -1},
      {"hasConfiguration", entry.configuration != nullptr},
      {"localIdentifier", entry.localIdentifier},
      {"filterName", entry.filterName},
      {"title", entry.title},
      {"body", entry.body},
      {"isBodyVisibile", entry.isBodyVisibile},
      {"myBoolAutorizzazione", entry.myBoolAutorizzazione},
  };
  if (entry.relevance) json["relevance"] = {entry.relevance->score, entry.relevance->duration};
  return json;
}

TreeReading readTree(const views::AnyView& view, imaging::Size size) {
  TreeReading reading;
  read(view.node(), reading);
  const auto laidOut = views::layout(view, size);
  // The streamed message is evaluated only on failure, when the error is set.
  EXPECT_FALSE(laidOut.error.has_value()) << *laidOut.error;
  for (const auto& element : laidOut.elements)
    if (element.text) reading.texts.push_back(*element.text);
  reading.widgetURL = laidOut.widgetURL;
  return reading;
}

}  // namespace mwfix
