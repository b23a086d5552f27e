// The image-to-text conversion and the full-size photo load, on a fixture photo library.
#include <gtest/gtest.h>

#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "defaults/TempHome.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/UTF8.h"
#include "imaging/Codecs.h"
#include "photos/Importer.h"
#include "photos/Library.h"
#include "photos/PHAsset.h"
#include "photos/PHImageManager.h"
#include "photos/PHPhotoLibrary.h"

using foundation::LogCapture;

namespace {

// U+FFFD in UTF-8. It takes three bytes, hence the three-byte prefix compared below.
const std::string kReplacement = "\xEF\xBF\xBD";

// A gradient, so the JPEG is not trivially small.
imaging::Image gradient(int width, int height) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = pixels->row(y);
    for (int x = 0; x < width; ++x) {
      // x stays below width, so the result fits a byte: at width 64 the last column gives 63 * 255
      // / 64 = 251.
      row[x * 4 + 0] = static_cast<std::uint8_t>(x * 255 / width);
      row[x * 4 + 1] = static_cast<std::uint8_t>(y * 255 / height);
      row[x * 4 + 2] = 90;
      row[x * 4 + 3] = 255;
    }
  }
  return imaging::UIImage::withPixels(pixels);
}

TEST(AppGroupImages, ConvertedTextStartsWithTheReplacementCharacter) {
  mySingleSharedDataWithExtensions store;
  imaging::Image image = gradient(64, 48);
  std::string text = store.metodoConvertImageToStringWithImage(image);
  ASSERT_GE(text.size(), 3u);
  // A JPEG starts with the byte 0xFF, which cannot occur in UTF-8, so decoding has to begin with a
  // replacement character.
  EXPECT_EQ(text.substr(0, 3), kReplacement);
  EXPECT_TRUE(foundation::isValidUTF8(text));
  // Quality 8.0 is the encoder's best quality: the same bytes as quality 1.0.
  auto best = imaging::encodeJPEG(*image, 1.0);
  ASSERT_TRUE(best);
  EXPECT_EQ(text, foundation::decodeUTF8Replacing(std::span<const std::uint8_t>(*best)));
  // Guards the equality above: if quality made no difference to the text, matching the best
  // quality would prove nothing.
  EXPECT_NE(text, foundation::decodeUTF8Replacing(std::span<const std::uint8_t>(*imaging::encodeJPEG(*image, 0.8))));
}

TEST(AppGroupImages, ImagesWithoutPixelsConvertToNoText) {
  mySingleSharedDataWithExtensions store;
  LogCapture log;
  EXPECT_EQ(store.metodoConvertImageToStringWithImage(imaging::UIImage::empty()), "");
  EXPECT_EQ(store.metodoConvertImageToStringWithImage(nullptr), "");
  // One diagnostic for each call: the empty image and the null pointer are both reported, and
  // neither is an error for the caller.
  EXPECT_EQ(log.diagnostics().size(), 2u);
}

class AppGroupPhotos : public ::testing::Test {
 protected:
  // Imports one 1200 x 900 JPEG into a new library, keeps its identifier and grants access before
  // the process-wide library path is pointed at it. A failed ASSERT here ends the setup, and the
  // test body is then not run.
  void SetUp() override {
    auto library = photos::Library::open(home.root() / "Library", photos::Library::OpenMode::create);
    ASSERT_TRUE(library) << library.error().message;
    auto jpeg = imaging::encodeJPEG(*gradient(1200, 900), 0.9);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(foundation::writeFileAtomically(home.root() / "photo.jpg", std::span<const std::uint8_t>(*jpeg)));
    auto event = photos::importFile(**library, home.root() / "photo.jpg");
    ASSERT_EQ(event.outcome, photos::ImportOutcome::imported) << event.reason;
    identifier = event.localIdentifier;
    ASSERT_TRUE((*library)->setAuthorizationStatus(photos::PHAuthorizationStatusAuthorized));
    photos::PHPhotoLibrary::setLibraryPath(home.root() / "Library");
  }
  // The path is static state that outlives the fixture. Without this reset, a later test in the
  // same process would still be directed to this test's home.
  void TearDown() override { photos::PHPhotoLibrary::setLibraryPath({}); }

  // A request of our own; the manager numbers requests in order, so two probes one apart
  // mean no request was made between them.
  static photos::PHImageRequestID probe() {
    // The blank asset and the empty handler are enough, because only the returned number matters.
    return photos::PHImageManager::defaultManager()->requestImageForAsset(photos::PHAsset(), {1, 1},
                                                                          photos::PHImageContentModeAspectFit, {}, {});
  }

  TempHome home;
  std::string identifier;
  mySingleSharedDataWithExtensions store;
};

TEST_F(AppGroupPhotos, LoadsThePhotoAtFullSize) {
  LogCapture log;
  photos::PHImageRequestID before = probe();
  imaging::Image photo = store.metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier(identifier);
  // The second probe takes a number itself, so a difference of 1 means no request in between and 2
  // means exactly one. With before = 7, the photo's request is 8 and this probe is 9.
  EXPECT_EQ(probe(), before + 2);  // one request for the photo
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->pixelWidth(), 1200);
  EXPECT_EQ(photo->pixelHeight(), 900);
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"IDENTIFICATIVO  \"" + identifier + "\""});
}

TEST_F(AppGroupPhotos, UnknownIdentifierGivesTheEmptyImageWithoutARequest) {
  const std::string unknown[] = {"NO-SUCH-PHOTO", "", "quote\"d"};
  for (const auto& id : unknown) {
    LogCapture log;
    photos::PHImageRequestID before = probe();
    imaging::Image photo = store.metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier(id);
    EXPECT_EQ(probe(), before + 1) << id;
    ASSERT_TRUE(photo) << id;
    EXPECT_TRUE(photo->isEmpty()) << id;
    ASSERT_FALSE(log.consoleLines().empty());
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // line is left open, which matters for the identifier that contains a quotation mark.
    EXPECT_EQ(log.consoleLines().front().rfind("IDENTIFICATIVO  \"", 0), 0u);
  }
}

TEST_F(AppGroupPhotos, PhotoWhoseFileIsGoneGivesTheEmptyImage) {
  // The file goes after the import, so the identifier is one the library did hand out, unlike
  // those in the test above. The caller still gets an empty image, not null.
  std::filesystem::remove(home.root() / "photo.jpg");
  LogCapture log;
  imaging::Image photo = store.metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier(identifier);
  ASSERT_TRUE(photo);
  EXPECT_TRUE(photo->isEmpty());
}

}  // namespace
