// The photo library reads a photo's metadata with exiv2 from a module it loads the first time
// it meets metadata: until then no exiv2 is mapped. This program links the import library
// only (no fixture that links exiv2).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/LoadedLibraries.h"
#include "foundation/AtomicFile.h"
#include "photos/Metadata.h"

namespace {

using testsupport::loaded;

TEST(LazyMetadata, Exiv2LoadsWithTheFirstMetadataRead) {
  ASSERT_FALSE(loaded("libexiv2")) << "the program maps exiv2 before reading any metadata";
  auto bytes = foundation::readWholeFile(std::filesystem::path(VELORA_METADATA_SEEDS) / "exif.jpg", 1 << 20);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto metadata = photos::readPhotoMetadata({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  EXPECT_TRUE(loaded("libexiv2"));
  ASSERT_TRUE(metadata.dateTimeOriginal);
  EXPECT_EQ(metadata.dateTimeOriginal, photos::parseMetadataDate("2026-05-01T09:59:58+02:00"));
  EXPECT_TRUE(metadata.frontCamera);
  ASSERT_TRUE(metadata.exposureTime);
  EXPECT_DOUBLE_EQ(*metadata.exposureTime, 1.0 / 125);
}

}  // namespace
