/*
 * Looks up images by name in a throwaway bundle directory and checks what comes back: an image,
 * null for a name that is missing or leads outside, or null plus one log line for a file that will
 * not decode. Comparing the returned handles shows whether a lookup reused a decoded image or made
 * a new one. Each test gets its own directory, so files it adds or rewrites do not reach the next.
 */
#include <gtest/gtest.h>

#include <array>

#include "codecs_fixtures.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"
#include "imaging/ImageNamed.h"

namespace {

class ImageNamedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() / "Test.bundle");
    auto image = fixtures::makeImage(6, 4, [](int, int) { return std::array<std::uint8_t, 4>{10, 20, 30, 255}; });
    auto png = imaging::encodePNG(*image);
    ASSERT_TRUE(png);
    fixtures::writeFile(bundleRoot() / "logo.png", *png);
    fixtures::writeFile(bundleRoot() / "broken.png", fixtures::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
    // A decodable image beside the bundle: "../outside" leads to a real file, so a null result
    // there cannot be put down to a missing one.
    fixtures::writeFile(dir_.path() / "outside.png", *png);
    bundle_ = std::make_unique<foundation::Bundle>(bundleRoot());
  }
  std::filesystem::path bundleRoot() const { return dir_.path() / "Test.bundle"; }

  // Declared before the bundle and so destroyed after it: the directory outlasts the object that
  // refers to it.
  fixtures::TempDir dir_;
  std::unique_ptr<foundation::Bundle> bundle_;
};

TEST_F(ImageNamedTest, FindsResourcesWithOrWithoutExtension) {
  for (const char* name : {"logo", "logo.png"}) {
    imaging::Image image = imaging::imageNamed(name, *bundle_);
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->size(), (imaging::Size{6, 4})) << name;
    EXPECT_EQ(image->scale(), 1.0);
  }
}

TEST_F(ImageNamedTest, NamesOutsideTheBundleOrMissingFindNothing) {
  foundation::LogCapture capture;
  for (const char* name : {"../outside", "../outside.png", "missing", "missing.png", ""}) {
    EXPECT_EQ(imaging::imageNamed(name, *bundle_), nullptr) << name;
  }
  // A miss is an ordinary answer (callers fall back to another name), not a fault to report.
  EXPECT_TRUE(capture.diagnostics().empty());
}

TEST_F(ImageNamedTest, UndecodableFileIsNoImageAndSaysWhy) {
  foundation::LogCapture capture;
  EXPECT_EQ(imaging::imageNamed("broken", *bundle_), nullptr);
  auto lines = capture.diagnostics();
  // Fatal on mismatch, because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken.png"), std::string::npos) << lines[0];
}

TEST_F(ImageNamedTest, AnUnchangedFileIsDecodedOnceAndAChangedOneAgain) {
  imaging::Image first = imaging::imageNamed("logo", *bundle_);
  imaging::Image again = imaging::imageNamed("logo.png", *bundle_);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first, again);  // the same decoded image, shared

  auto red = fixtures::makeImage(3, 3, [](int, int) { return std::array<std::uint8_t, 4>{255, 0, 0, 255}; });
  fixtures::writeFile(bundleRoot() / "logo.png", *imaging::encodePNG(*red));
  imaging::Image after = imaging::imageNamed("logo", *bundle_);
  ASSERT_TRUE(after);
  // The handle from before the rewrite still shows the old 6-pixel picture; a reload must not
  // alter images already given out.
  EXPECT_EQ(first->pixelWidth(), 6);
  EXPECT_EQ(after->pixelWidth(), 3);
}

TEST_F(ImageNamedTest, TheCacheKeepsOnlyTheLastFewImages) {
  auto image = fixtures::makeImage(2, 2, [](int, int) { return std::array<std::uint8_t, 4>{1, 2, 3, 255}; });
  const auto png = imaging::encodePNG(*image);
  ASSERT_TRUE(png);
  // One file more than the cache holds: look0 plus a full cache's worth of newer images forces
  // exactly one out.
  const std::size_t files = imaging::kNamedImageCacheSize + 1;
  for (std::size_t i = 0; i < files; ++i)
    fixtures::writeFile(bundleRoot() / ("look" + std::to_string(i) + ".png"), *png);
  imaging::Image oldest = imaging::imageNamed("look0", *bundle_);
  // Shows that look0 was cached to begin with; otherwise the inequality at the end would prove
  // nothing about eviction.
  EXPECT_EQ(imaging::imageNamed("look0", *bundle_), oldest);
  for (std::size_t i = 1; i < files; ++i) ASSERT_TRUE(imaging::imageNamed("look" + std::to_string(i), *bundle_));
  // Pushed out by the newer ones: decoded anew.
  imaging::Image reloaded = imaging::imageNamed("look0", *bundle_);
  ASSERT_TRUE(reloaded);
  // `oldest` is still held here, so the new image cannot have taken over its address and passed
  // for the same one.
  EXPECT_NE(reloaded, oldest);
}

TEST_F(ImageNamedTest, MainBundleIsUsedByDefault) {
  auto saved = foundation::Bundle::main();
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(bundleRoot()));
  imaging::Image image = imaging::imageNamed("logo");
  // The main bundle is global, so it is put back before the assertions, which may leave the test
  // early.
  foundation::Bundle::setMain(saved);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 6);
}

}  // namespace
