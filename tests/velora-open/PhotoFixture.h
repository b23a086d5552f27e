/*
 * Paints a colour gradient, stores it as a JPEG with camera tags, and imports its folder into a
 * new library. Derived tests build links from the resulting identifier and compare saved copies
 * with the pixels kept in memory. A fixture that overrides the set-up or tear-down has to call
 * this one too, since the folder is made and removed here.
 */
#pragma once
// A library of one 96 x 64 photo with camera metadata, in a temporary folder of its own, for the
// opener's tests.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <filesystem>

#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "photos/Importer.h"

class PhotoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velora-open-test-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::create_directories(dir / "photos");
    auto pixels = std::make_shared<imaging::PixelBuffer>(96, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) {
        std::uint8_t* p = pixels->row(y) + x * 4;
        // Neither product overflows a byte: the largest are 95 * 2 = 190 and 63 * 3 = 189. Pixel
        // (48, 32) becomes 96, 96, 90, 255.
        p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y * 3), p[2] = 90, p[3] = 255;
      }
    original = imaging::UIImage::withPixels(pixels);
    auto jpeg = imaging::encodeJPEG(*original, 0.95);
    ASSERT_TRUE(jpeg.ok());
    std::filesystem::path file = dir / "photos" / "one.jpg";
    ASSERT_TRUE(foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*jpeg)).ok());
    // The tags are written before the import, so the library takes in a file that already has
    // them.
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
    ASSERT_EQ(imported->imported, 1u);
    auto assets = (*library)->assets({});
    ASSERT_TRUE(assets.ok());
    identifier = assets->front().localIdentifier;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  imaging::Image original;
  std::string identifier;
};
