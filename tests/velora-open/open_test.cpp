// velora-open on good and bad links, without a window (--save), on a small library made here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "PhotoFixture.h"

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

class VeloraOpen : public PhotoFixture {
 protected:
  Opened open(const std::string& link, const fs::path& copy) {
    // In a UTF-8 locale, as a person's desktop has, the messages keep their quotation marks.
    std::string command = "LC_ALL=C.UTF-8 " + std::string(VELORA_OPEN) + " --module " + VELORA_WIDGET_MODULE +
                          " --library " + (dir / "library").string() + " --save " + copy.string() + " '" + link +
                          "' >" + (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
    int raw = std::system(command.c_str());
    auto read = [](const fs::path& file) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    };
    // Without --verbose the extension's log is not written, and standard output stays empty.
    EXPECT_EQ(read(dir / "stdout"), "") << link;
    return Opened{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(dir / "stderr")};
  }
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
  struct Case {
    std::string link;
    std::string says;
  } cases[] = {
      {"Velora://a_b", "The link “Velora://a_b” does not name a photo, a look and a position"},
      {"mailto:someone", "The address “mailto:someone” is not a Velora link"},
      {"Velora://NOPE_film12.png_0", "The photo “NOPE” is not in the library"},
      {"Velora://" + identifier + "_film99.png_0", "The look “film99.png” is not one of the app’s looks"},
      {"Velora://" + identifier + "__0", "The link names no look"},
  };
  for (const auto& item : cases) {
    Opened run = open(item.link, dir / "never.jpg");
    EXPECT_EQ(run.status, 1) << item.link;
    EXPECT_NE(run.err.find(item.says), std::string::npos) << item.link << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "never.jpg"));
  }
}

}  // namespace
