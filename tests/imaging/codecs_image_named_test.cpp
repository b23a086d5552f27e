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
    fixtures::writeFile(dir_.path() / "outside.png", *png);
    bundle_ = std::make_unique<foundation::Bundle>(bundleRoot());
  }
  std::filesystem::path bundleRoot() const { return dir_.path() / "Test.bundle"; }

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
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken.png"), std::string::npos) << lines[0];
}

TEST_F(ImageNamedTest, EveryCallReadsTheFileAnew) {
  imaging::Image before = imaging::imageNamed("logo", *bundle_);
  auto red = fixtures::makeImage(3, 3, [](int, int) { return std::array<std::uint8_t, 4>{255, 0, 0, 255}; });
  fixtures::writeFile(bundleRoot() / "logo.png", *imaging::encodePNG(*red));
  imaging::Image after = imaging::imageNamed("logo", *bundle_);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->pixelWidth(), 6);
  EXPECT_EQ(after->pixelWidth(), 3);
}

TEST_F(ImageNamedTest, MainBundleIsUsedByDefault) {
  auto saved = foundation::Bundle::main();
  foundation::Bundle::setMain(std::make_shared<foundation::Bundle>(bundleRoot()));
  imaging::Image image = imaging::imageNamed("logo");
  foundation::Bundle::setMain(saved);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 6);
}

}  // namespace
