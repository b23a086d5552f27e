// velora-open on good and bad links, without a window (--save), on a small library made here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <sstream>

#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "photos/Importer.h"

namespace {

namespace fs = std::filesystem;

// Runs the program as a child process and judges it by its exit status, its error text and the
// copy it saves. Each test gets a temporary folder in which a generated photo is given metadata
// and imported into a new library. The identifier the library assigns then goes into the links
// under test. The original pixels stay in memory, so a saved copy can be compared with them.
struct Opened {
  int status = -1;
  std::string err;
};

class VeloraOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velora-open-test-XXXXXX";
    // mkdtemp fills in the X characters in place, so the folder's name can be read from pattern
    // only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::create_directories(dir / "photos");
    // A 96 x 64 photo with camera metadata.
    auto pixels = std::make_shared<imaging::PixelBuffer>(96, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) {
        std::uint8_t* p = pixels->row(y) + x * 4;
        // The largest values are 95 * 2 = 190 and 63 * 3 = 189, so the gradients never wrap around
        // in a byte.
        p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y * 3), p[2] = 90, p[3] = 255;
      }
    original = imaging::UIImage::withPixels(pixels);
    auto jpeg = imaging::encodeJPEG(*original, 0.95);
    ASSERT_TRUE(jpeg.ok());
    fs::path file = dir / "photos" / "one.jpg";
    ASSERT_TRUE(foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*jpeg)).ok());
    // The metadata is written before the import, so the library takes in a photo that already has
    // it.
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Model"] = "Board Test Camera";
    exif["Exif.Photo.DateTimeOriginal"] = "2026:12:01 10:20:30";
    image->setExifData(exif);
    image->writeMetadata();

    auto library = photos::Library::open(dir / "library", photos::Library::OpenMode::create);
    ASSERT_TRUE(library.ok());
    auto imported = photos::importFolder(**library, dir / "photos");
    ASSERT_TRUE(imported.ok());
    // Exactly one imported photo means the front() below exists and is this one.
    ASSERT_EQ(imported->imported, 1u);
    auto assets = (*library)->assets({});
    ASSERT_TRUE(assets.ok());
    identifier = assets->front().localIdentifier;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The shell runs the command: single quotes keep the link one word, so it must not contain one
  // itself. Errors go to a file that each run overwrites, so err holds the text of this run alone.
  Opened open(const std::string& link, const fs::path& copy) {
    std::string command = std::string(VELORA_OPEN) + " --module " + VELORA_WIDGET_MODULE + " --library " +
                          (dir / "library").string() + " --save " + copy.string() + " '" + link + "' >/dev/null 2>" +
                          (dir / "stderr").string();
    int raw = std::system(command.c_str());
    std::ifstream in(dir / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    // system returns a wait status, not the exit code, so it has to be decoded. An abnormal end
    // becomes -1, which matches neither the 0 nor the 1 the tests expect.
    return Opened{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
  }

  fs::path dir;
  imaging::Image original;
  std::string identifier;
};

TEST_F(VeloraOpen, SavesThePhotoUnderItsLookAtFullSizeWithItsMetadata) {
  // Both spellings of the scheme reach the same photo.
  for (const std::string scheme : {"Velora://", "velora://"}) {
    // Gives copy-V.jpg and copy-v.jpg, so the second pass cannot succeed on the first one's file.
    fs::path copy = dir / ("copy-" + scheme.substr(0, 1) + ".jpg");
    Opened run = open(scheme + identifier + "_film12.png_0", copy);
    ASSERT_EQ(run.status, 0) << run.err;
    auto saved = imaging::decodeImageFile(copy);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ((*saved)->pixelWidth(), 96);
    EXPECT_EQ((*saved)->pixelHeight(), 64);
    // The look changed the colours: the middle pixel is far from the original's.
    const std::uint8_t* before = original->pixels()->row(32) + 48 * 4;
    const std::uint8_t* after = (*saved)->pixels()->row(32) + 48 * 4;
    int distance = std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) + std::abs(before[2] - after[2]);
    // The original pixel here is (96, 96, 90). The sum must exceed 12, so a drift of 4 in each
    // channel, as JPEG loss might cause, would not count as a look.
    EXPECT_GT(distance, 12);
    auto image = Exiv2::ImageFactory::open(copy.string());
    image->readMetadata();
    EXPECT_EQ(image->exifData()["Exif.Image.Model"].toString(), "Board Test Camera");
    EXPECT_EQ(image->exifData()["Exif.Photo.DateTimeOriginal"].toString(), "2026:12:01 10:20:30");
  }
}

TEST_F(VeloraOpen, ABadLinkOrAMissingPhotoOrLookGivesAClearMessage) {
  // Each link fails at a different point: too few parts, another scheme, an unknown photo, an
  // unknown look, and a doubled underscore that leaves the look empty.
  struct Case {
    std::string link;
    std::string says;
  } cases[] = {
      {"Velora://a_b", "does not name a photo, a look and a position"},
      {"mailto:someone", "is not a Velora link"},
      {"Velora://NOPE_film12.png_0", "the photo \"NOPE\" is not in the library"},
      {"Velora://" + identifier + "_film99.png_0", "the look \"film99.png\" is not one of the app's looks"},
      {"Velora://" + identifier + "__0", "names no look"},
  };
  for (const auto& item : cases) {
    Opened run = open(item.link, dir / "never.jpg");
    // Exactly 1, so a program the shell cannot find (127) does not pass as a refusal.
    EXPECT_EQ(run.status, 1) << item.link;
    EXPECT_NE(run.err.find(item.says), std::string::npos) << item.link << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "never.jpg"));
  }
}

}  // namespace
