// The library's pictures in sRGB: derivatives made from a tagged photo and requests served from
// the original come out converted, untagged photos keep their numbers, and an older library has
// its derivatives made again. A photo cut short is skipped, not kept half grey.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/ColourProfiles.h"
#include "foundation/Sqlite.h"
#include "imaging/Codecs.h"
#include "photos/LibraryFixture.h"
#include "photos/PHAsset.h"
#include "photos/PHImageManager.h"
#include "photos/PHPhotoLibrary.h"

using namespace photos;
namespace fs = std::filesystem;

namespace {

// The handler writes into a local by reference, so the request has to be synchronous: the handler
// must run before the return. If nothing is delivered, the caller gets an empty image and has to
// test for it.
imaging::Image request(const AssetRecord& record, imaging::Size size) {
  PHImageRequestOptions options;
  options.setSynchronous(true);
  imaging::Image delivered;
  PHCachingImageManager manager;
  manager.requestImageForAsset(PHAsset(record), size, PHImageContentModeAspectFit, options,
                               [&](const imaging::Image& image) { delivered = image; });
  return delivered;
}

// Pixels are four bytes wide, so a 1200 by 800 image is read at row 400, byte 600 * 4 = 2400. The
// fourth byte is left out. The image must not be empty.
std::array<int, 3> centre(const imaging::Image& image) {
  const std::uint8_t* p = image->pixels()->row(image->pixelHeight() / 2) + image->pixelWidth() / 2 * 4;
  return {p[0], p[1], p[2]};
}

void expectNear(std::array<int, 3> actual, std::array<int, 3> expected, int tolerance, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
}

// An empty `icc` makes the untagged photo; the stored numbers are the same either way, so only the
// profile can make two results differ.
fixture::Photo green(const std::string& name, std::vector<std::uint8_t> icc) {
  fixture::Photo photo = fixture::plain(name, 1200, 800, "2026:03:01 10:00:00");
  photo.colour = std::array<int, 3>{100, 180, 60};
  photo.icc = std::move(icc);
  return photo;
}

// Writes to the index file directly, behind the library's back, so no library should have it open.
// SQLite keeps `user_version` for the application and gives it no meaning of its own.
void setSchemaVersion(const fs::path& library, int version) {
  auto db = foundation::sql::Connection::open(library / Library::kIndexName, {});
  ASSERT_TRUE(db) << db.error().message;
  auto ran = (*db)->exec("PRAGMA user_version = " + std::to_string(version));
  ASSERT_TRUE(ran) << ran.error().message;
}

class PhotosColourTest : public ::testing::Test {
 protected:
  // Both photos must be in before a case starts. The path is process-wide state, and `request`
  // names no library, only a record.
  void SetUp() override {
    built = fixture::buildLibrary(folder, {green("adobe.jpg", colour::adobeRgb()), green("untagged.jpg", {})});
    ASSERT_EQ(built.summary.imported, 2u);
    PHPhotoLibrary::setLibraryPath(built.library->folder());
  }
  // Cleared so that the next test does not find a path into a folder that is gone.
  void TearDown() override { PHPhotoLibrary::setLibraryPath({}); }

  // A photo that is not in the index is reported as a failure and comes back as an empty record,
  // so the caller does not read an empty optional.
  AssetRecord record(const std::string& name) {
    auto found = built.library->assetAtPath((folder / ("photos/" + name)).string()).value();
    EXPECT_TRUE(found);
    return found.value_or(AssetRecord{});
  }

  // Declared before `built`, and so destroyed after it: the library is let go while its folder
  // still exists.
  fixture::TempFolder folder;
  fixture::Built built;
};

TEST_F(PhotosColourTest, TaggedPhotosAreServedInSRGBAndUntaggedOnesAsTheyAre) {
  const std::array<int, 3> inSRGB = colour::referenceSRGB(colour::adobeRgb(), {100, 180, 60, 0}, 3);
  struct Case {
    const char* name;
    const char* file;
    imaging::Size size;
    std::array<int, 3> expected;
  };
  // Each photo is asked for small and at full size, because the two sizes take different paths to
  // the pixels and both have to agree on the colour.
  const Case cases[] = {
      {"tagged, from the derivative", "adobe.jpg", {256, 256}, inSRGB},
      {"tagged, from the original", "adobe.jpg", PHImageManagerMaximumSize, inSRGB},
      {"untagged, from the derivative", "untagged.jpg", {256, 256}, {100, 180, 60}},
      {"untagged, from the original", "untagged.jpg", PHImageManagerMaximumSize, {100, 180, 60}},
  };
  for (const Case& c : cases) {
    imaging::Image image = request(record(c.file), c.size);
    ASSERT_TRUE(image) << c.name;
    // The derivative is a second JPEG generation: a code or two more of loss.
    expectNear(centre(image), c.expected, 3, c.name);
  }
  // The expected colour is itself computed, so it is pinned to plain numbers here. Red falls from
  // 100 to 0, far outside the tolerance of 3, so an unconverted picture cannot pass for a
  // converted one.
  expectNear(inSRGB, {0, 181, 40}, 3, "the reference itself");
}

TEST_F(PhotosColourTest, AnOlderLibraryHasItsDerivativesMadeAgain) {
  // A derivative as an earlier version made it: the profile ignored, the numbers kept.
  const AssetRecord before = record("adobe.jpg");
  ASSERT_FALSE(before.derivativePath.empty());
  {
    auto pixels = std::make_shared<imaging::PixelBuffer>(64, 48);
    for (std::size_t i = 0; i < pixels->bytes.size(); i += 4) {
      pixels->bytes[i] = 100, pixels->bytes[i + 1] = 180, pixels->bytes[i + 2] = 60, pixels->bytes[i + 3] = 255;
    }
    auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(pixels), 0.95);
    ASSERT_TRUE(jpeg.ok());
    // Written over the same path, so the index still points at a valid JPEG whose only fault is
    // its colour.
    std::ofstream(before.derivativePath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
  }
  // Kept from before the reopening, to show later that remaking a derivative does not give the
  // photo a new identity.
  const std::string adobeIdentifier = before.localIdentifier;
  const std::string untaggedIdentifier = record("untagged.jpg").localIdentifier;
  // The library is closed first, so that the version is changed and the folder reopened with no
  // earlier connection in use.
  built.library.reset();
  setSchemaVersion(folder / "library", 3);

  auto reopened = Library::open(folder / "library", Library::OpenMode::existing);
  ASSERT_TRUE(reopened.ok()) << reopened.error().message;
  const std::array<int, 3> inSRGB = colour::referenceSRGB(colour::adobeRgb(), {100, 180, 60, 0}, 3);
  auto updated = (*reopened)->assetAtPath((folder / "photos/adobe.jpg").string()).value();
  ASSERT_TRUE(updated);
  EXPECT_TRUE(updated->derivativePath.empty()) << "the old derivative is still in use";
  // With no derivative path left, even a small size has to come from the original. The stale file
  // would show red near 100 instead of 0.
  imaging::Image meanwhile = request(*updated, {256, 256});
  ASSERT_TRUE(meanwhile);
  expectNear(centre(meanwhile), inSRGB, 3, "served from the original until the next import");

  auto summary = importFolder(**reopened, folder / "photos");
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary->skipped, 0u);
  // The untagged photo is remade too, although its colours were right: the version decides, not
  // the profile.
  for (const auto& [name, identifier] :
       {std::pair{"adobe.jpg", adobeIdentifier}, {"untagged.jpg", untaggedIdentifier}}) {
    auto remade = (*reopened)->assetAtPath((folder / ("photos/" + std::string(name))).string()).value();
    ASSERT_TRUE(remade) << name;
    EXPECT_FALSE(remade->derivativePath.empty()) << name;
    EXPECT_TRUE(fs::exists(remade->derivativePath)) << name;
    EXPECT_EQ(remade->localIdentifier, identifier) << name;
  }
  // Decoded straight from the file, past the image manager, so that a conversion made while
  // serving cannot hide unconverted numbers on disk.
  auto fresh = imaging::decodeImageFile(
      (*reopened)->assetAtPath((folder / "photos/adobe.jpg").string()).value()->derivativePath);
  ASSERT_TRUE(fresh.ok());
  expectNear(centre(*fresh), inSRGB, 3, "the derivative made again");
}

TEST(PhotosImport, APhotoCutShortIsSkippedWithItsReason) {
  fixture::TempFolder folder;
  // Detail everywhere, so that the cut falls in the picture's data, after a whole header.
  auto pixels = std::make_shared<imaging::PixelBuffer>(400, 300);
  // Every fourth byte is opaque alpha; the others take bits 24 to 31 of the product. Index 1 gives
  // 158, and index 2 gives 316, which the cast cuts to 60, so neighbours differ and the JPEG stays
  // large.
  for (std::size_t i = 0; i < pixels->bytes.size(); ++i)
    pixels->bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(pixels), 0.9);
  ASSERT_TRUE(jpeg.ok());
  fs::create_directories(folder / "photos");
  std::ofstream(folder / "photos/cut.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size() * 3 / 5));
  auto library = Library::open(folder / "library", Library::OpenMode::create);
  ASSERT_TRUE(library.ok());
  // One bad file does not fail the import as a whole: the result is ok and the loss is told in the
  // summary.
  auto summary = importFolder(**library, folder / "photos");
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary->imported, 0u);
  ASSERT_EQ(summary->skipped, 1u);
  EXPECT_NE(summary->skippedFiles[0].reason.find("truncated or corrupt"), std::string::npos)
      << summary->skippedFiles[0].reason;
}

}  // namespace
