// Image requests: aspect fit at a target size from the derivative, the original at the
// maximum size, and no image for what cannot be shown; always delivered once, before return.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "photos/LibraryFixture.h"
#include "photos/PHAsset.h"
#include "photos/PHImageManager.h"
#include "photos/PHPhotoLibrary.h"

using namespace photos;
using fixture::TempFolder;
namespace fs = std::filesystem;

namespace {

// Checks what an image request hands back, in size, orientation and pixels, and that its handler
// runs exactly once before the request returns. SetUp imports a wide, a small and a turned photo
// and keeps the records of the first two; the tests wrap such records in PHAsset and send them
// through request, which counts the deliveries and keeps the last image. Where it matters which
// file an image is read from, a test damages or removes the derivative or the original on disk, or
// edits a copy of the record.
struct Delivery {
  int calls = 0;
  imaging::Image image;
};

// The handler writes to a local through a reference and the manager is a local too, so this relies
// on delivery before requestImageForAsset returns; a later one would write to a dead object.
Delivery request(const PHAsset& asset, imaging::Size size, int resizeMode = 1) {
  PHImageRequestOptions options;
  options.setSynchronous(true);
  options.setDeliveryMode(1);
  options.setResizeMode(resizeMode);
  Delivery delivery;
  PHCachingImageManager manager;
  manager.requestImageForAsset(asset, size, PHImageContentModeAspectFit, options, [&](const imaging::Image& image) {
    ++delivery.calls;
    delivery.image = image;
  });
  return delivery;
}

class ImageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::Photo turned = fixture::plain("turned.jpg", 300, 100, "2026:01:03 10:00:00", 60);
    // EXIF orientation 8 is a quarter turn: the 300 x 100 pixels stored are shown as 100 x 300.
    turned.orientation = 8;
    built = fixture::buildLibrary(folder, {fixture::plain("wide.jpg", 3000, 2000, "2026:01:01 10:00:00", 90),
                                           fixture::plain("small.jpg", 200, 100, "2026:01:02 10:00:00", 30), turned});
    PHPhotoLibrary::setLibraryPath(built.library->folder());
    // The path leads to the asset's identifier, and the identifier to the record that the tests
    // keep.
    wide =
        built.library->asset(built.library->assetAtPath((folder / "photos/wide.jpg").string()).value()->localIdentifier)
            .value();
    small = built.library
                ->asset(built.library->assetAtPath((folder / "photos/small.jpg").string()).value()->localIdentifier)
                .value();
    // A fatal failure in SetUp skips the test body, so the tests can dereference both records
    // unchecked.
    ASSERT_TRUE(wide && small);
  }
  // The path is static and would otherwise still point at this test's deleted folder when the next
  // one starts.
  void TearDown() override { PHPhotoLibrary::setLibraryPath({}); }

  TempFolder folder;
  fixture::Built built;
  std::optional<AssetRecord> wide, small;
};

TEST_F(ImageManagerTest, AspectFitSizesAndTheMaximumSize) {
  struct Case {
    const char* name;
    imaging::Size target;
    int width;
    int height;
  };
  // The tighter side sets the scale: in the 100 x 400 box the width does, giving 2000 * 100 / 3000
  // = 66.67, so 67 high.
  for (const Case& c : std::vector<Case>{{"612", {612, 612}, 612, 408},
                                         {"256", {256, 256}, 256, 171},
                                         {"tall box", {100, 400}, 100, 67},
                                         {"beyond the derivative", {1500, 1500}, 1500, 1000},
                                         {"maximum", PHImageManagerMaximumSize, 3000, 2000}}) {
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    auto delivery = request(PHAsset(*wide), c.target, c.name == std::string("maximum") ? 2 : 1);
    EXPECT_EQ(delivery.calls, 1) << c.name;
    ASSERT_TRUE(delivery.image) << c.name;
    EXPECT_EQ(delivery.image->pixelWidth(), c.width) << c.name;
    EXPECT_EQ(delivery.image->pixelHeight(), c.height) << c.name;
  }
  // Pictures come upright, at every size.
  auto turned = built.library->assetAtPath((folder / "photos/turned.jpg").string()).value();
  ASSERT_TRUE(turned);
  for (imaging::Size size : {imaging::Size{50, 50}, PHImageManagerMaximumSize}) {
    auto upright = request(PHAsset(*turned), size, 2);
    ASSERT_TRUE(upright.image);
    EXPECT_LT(upright.image->pixelWidth(), upright.image->pixelHeight());
  }
  // A picture smaller than the target is not enlarged.
  auto delivery = request(PHAsset(*small), {612, 612});
  ASSERT_TRUE(delivery.image);
  EXPECT_EQ(delivery.image->pixelWidth(), 200);
  // The pixels are the photo's (a flat grey of 90), premultiplied RGBA.
  auto grey = request(PHAsset(*wide), {256, 256});
  ASSERT_TRUE(grey.image);
  const std::uint8_t* pixel = grey.image->pixels()->row(10);
  // JPEG is lossy, so the grey may be off by a little. With alpha at 255, premultiplying leaves
  // the colour as it is.
  EXPECT_NEAR(pixel[0], 90, 3);
  EXPECT_EQ(pixel[3], 255);
}

TEST_F(ImageManagerTest, SmallRequestsComeFromTheDerivativeAndTheMaximumFromTheOriginal) {
  // A damaged derivative falls back to the original.
  { std::ofstream(small->derivativePath, std::ios::trunc) << "damaged"; }
  // The 200 x 100 original is scaled down to the box as the derivative would have been.
  auto fallback = request(PHAsset(*small), {100, 100});
  ASSERT_TRUE(fallback.image);
  EXPECT_EQ(fallback.image->pixelWidth(), 100);

  // With the original gone, the 612 request can only be met from the derivative, while the maximum
  // size does not fall back to it and delivers no image.
  fs::remove(wide->originalPath);
  EXPECT_TRUE(request(PHAsset(*wide), {612, 612}).image);
  auto maximum = request(PHAsset(*wide), PHImageManagerMaximumSize, 2);
  EXPECT_EQ(maximum.calls, 1);
  EXPECT_FALSE(maximum.image);
}

TEST_F(ImageManagerTest, NothingToShowDeliversNoImageOnce) {
  // This copy still names a good derivative, so it is the media type that leaves it without an
  // image.
  AssetRecord video = *small;
  video.mediaType = PHAssetMediaTypeVideo;
  AssetRecord broken = *small;
  // Without a derivative path the request has to turn to the original, which is then overwritten
  // with garbage.
  broken.derivativePath.clear();
  { std::ofstream(broken.originalPath, std::ios::trunc) << "garbage"; }
  AssetRecord missing = *wide;
  missing.originalPath = (folder / "gone.jpg").string();
  missing.derivativePath = (folder / "gone-derivative.jpg").string();
  struct Case {
    const char* name;
    PHAsset asset;
  };
  for (const Case& c : std::vector<Case>{{"empty asset", PHAsset()},
                                         {"video", PHAsset(video)},
                                         {"corrupt file", PHAsset(broken)},
                                         {"missing files", PHAsset(missing)}}) {
    auto delivery = request(c.asset, {256, 256});
    EXPECT_EQ(delivery.calls, 1) << c.name;
    EXPECT_FALSE(delivery.image) << c.name;
  }
}

TEST_F(ImageManagerTest, DeliveryHappensOnTheCallingThread) {
  std::thread::id caller = std::this_thread::get_id();
  // A default id matches no running thread, so the comparison also fails if the handler is not
  // called.
  std::thread::id deliveredOn;
  PHImageRequestOptions options;  // not even asking for synchronous delivery
  PHImageManager::defaultManager()->requestImageForAsset(
      PHAsset(*wide), {256, 256}, 0, options, [&](const imaging::Image&) { deliveredOn = std::this_thread::get_id(); });
  EXPECT_EQ(deliveredOn, caller);
}

}  // namespace
