// Streamed edits: a JPEG edited a band of rows at a time gives what decoding it whole, editing
// and encoding gives; pictures that need the whole picture are left to the caller untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "codecs_fixtures.h"
#include "common/ColourProfiles.h"
#include "imaging/Codecs.h"

namespace {

using fixtures::Bytes;

// A visible, position-independent edit: channels turned and bent, alpha kept.
class TurnColours : public imaging::CIPixelOperation {
 public:
  // Holds no state, so the result does not depend on how the pixels are split into calls. For
  // example (10, 20, 30, 255) becomes (235, 75, 10, 255).
  void apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const override {
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
      // All three colours are read before anything is written, because editedWhole passes the same
      // buffer as input and output.
      const std::uint8_t r = in[0], g = in[1], b = in[2];
      out[0] = static_cast<std::uint8_t>(255 - g);
      out[1] = static_cast<std::uint8_t>(b / 2 + 60);
      out[2] = r;
      out[3] = in[3];
    }
  }
};

// Photo-like samples (gradients and noise), `bands` 1 (grey) or 3 (RGB).
std::vector<std::uint8_t> photoSamples(int width, int height, int bands) {
  std::vector<std::uint8_t> samples;
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A generator with a fixed seed, wrapping at 32 bits, so each call with the same arguments
      // gives the same samples.
      noise = noise * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7.
      const int n = static_cast<int>(noise >> 28) - 8;
      const int values[3] = {x * 255 / width + n, y * 255 / height - n, (x + y) * 127 / (width + height) + 60 + n};
      // The noise can push a value out of range: in the top row the second channel can reach 255 +
      // 8 = 263, which is clamped to 255. With one band only the left-to-right gradient is used.
      for (int c = 0; c < bands; ++c) samples.push_back(static_cast<std::uint8_t>(std::clamp(values[c], 0, 255)));
    }
  }
  return samples;
}

// `jpeg` with an APP2 colour-profile segment that holds no profile, right after its start.
Bytes withProfileSegment(const Bytes& jpeg) {
  // The marker, then two bytes for the length, filled in once the segment is complete.
  Bytes segment = {0xFF, 0xE2, 0, 0};
  for (char c : std::string("ICC_PROFILE")) segment.push_back(static_cast<std::uint8_t>(c));
  segment.insert(segment.end(), {0, 1, 1});  // the first of one chunk
  segment.insert(segment.end(), 64, 7);
  // The length counts its own two bytes but not the marker: 4 + 11 + 3 + 64 = 82 bytes in all, so
  // 80 is stored, high byte first.
  segment[2] = static_cast<std::uint8_t>((segment.size() - 2) >> 8);
  segment[3] = static_cast<std::uint8_t>(segment.size() - 2);
  Bytes out = jpeg;
  // Two bytes in is just past the start-of-image marker, which must stay first.
  out.insert(out.begin() + 2, segment.begin(), segment.end());
  return out;
}

// The whole-picture path: decode, edit, encode as JPEG.
Bytes editedWhole(const std::filesystem::path& file, const imaging::CIPixelOperation& edit, double quality) {
  auto decoded = imaging::decodeImageFile(file);
  EXPECT_TRUE(decoded.ok()) << decoded.error().message;
  // The edit works on a copy, which leaves the decoded image's own pixels as they were.
  auto pixels = std::make_shared<imaging::PixelBuffer>(*(*decoded)->pixels());
  edit.apply(pixels->bytes.data(), pixels->bytes.data(), pixels->bytes.size() / 4);
  auto encoded =
      imaging::encodeImage(*imaging::UIImage::withPixels(pixels), imaging::ImageFormat::jpeg, {.quality = quality});
  EXPECT_TRUE(encoded.ok());
  return *encoded;
}

// Results are compared after decoding, as pixels and not as JPEG bytes. A failed decode is
// recorded as a test failure and gives an empty buffer, since a fatal assertion cannot be used in
// a function that returns a value.
imaging::PixelBytes decodedPixels(const Bytes& jpeg) {
  auto decoded = imaging::decodeImageData(jpeg);
  EXPECT_TRUE(decoded.ok()) << decoded.error().message;
  return decoded.ok() ? (*decoded)->pixels()->bytes : imaging::PixelBytes{};
}

// For each case the whole-picture result is worked out once and every thread count is held to it
// exactly, so neither the banding nor the number of threads may change a pixel.
TEST(StreamedEdit, GivesThePixelsOfTheWholePicturePath) {
  const fixtures::TempDir dir;
  const TurnColours edit;
  struct Case {
    const char* name;
    int width, height, bands, orientation;
    double quality;
  };
  // Heights that end in a part of a band; both sides of the quality where chroma is no longer
  // subsampled.
  const Case cases[] = {
      {"RGB, quality 0.9", 301, 203, 3, 0, 0.9},
      {"RGB, quality 0.5", 301, 203, 3, 0, 0.5},
      {"RGB with orientation 1 in EXIF", 64, 17, 3, 1, 0.9},
      {"grey", 120, 40, 1, 0, 0.8},
      {"one pixel", 1, 1, 3, 0, 0.9},
  };
  for (const Case& c : cases) {
    const auto samples = photoSamples(c.width, c.height, c.bands);
    const auto file = dir.path() / "photo.jpg";
    fixtures::writeFile(file,
                        fixtures::vipsEncode("jpg", samples.data(), c.width, c.height, c.bands, false, c.orientation));
    const imaging::PixelBytes whole = decodedPixels(editedWhole(file, edit, c.quality));
    auto unedited = imaging::decodeImageFile(file);
    ASSERT_TRUE(unedited.ok());
    // Without this check an edit that did nothing could make the comparison below pass for the
    // wrong reason.
    ASSERT_FALSE(whole == (*unedited)->pixels()->bytes) << c.name << ": the edit changes the picture";
    for (std::size_t threads : {1, 2, 4}) {
      auto streamed = imaging::editJpegStreamed(file, edit, {.quality = c.quality, .threads = threads});
      // The result has two layers: an empty optional means the picture is left to the caller,
      // while a present one holds either the JPEG or an error.
      ASSERT_TRUE(streamed.has_value()) << c.name;
      ASSERT_TRUE(streamed->ok()) << c.name << ": " << streamed->error().message;
      EXPECT_TRUE(decodedPixels(**streamed) == whole) << c.name << " on " << threads << " threads";
    }
  }
}

// Written to a file as it is encoded, the result is the same bytes, over many of the writer's
// buffers; a picture left to the caller writes nothing.
TEST(StreamedEdit, WritesTheSameFileAsItEncodes) {
  const fixtures::TempDir dir;
  const auto samples = photoSamples(1000, 600, 3);
  const auto file = dir.path() / "photo.jpg";
  fixtures::writeFile(file, fixtures::vipsEncode("jpg", samples.data(), 1000, 600, 3, false, 1));
  const auto out = dir.path() / "out.jpg";
  for (std::size_t threads : {1, 4}) {
    auto inMemory = imaging::editJpegStreamed(file, TurnColours(), {.quality = 0.95, .threads = threads});
    ASSERT_TRUE(inMemory && inMemory->ok());
    // 2 << 16 is 131072 bytes; a smaller result would not test the passage from one buffer to the
    // next.
    ASSERT_GT((*inMemory)->size(), 2u << 16) << "the picture must fill several of the writer's buffers";
    auto writer = foundation::AtomicFileWriter::create(out);
    ASSERT_TRUE(writer.ok()) << writer.error().message;
    auto written = imaging::editJpegStreamed(file, TurnColours(), {.quality = 0.95, .threads = threads}, *writer);
    ASSERT_TRUE(written.has_value());
    ASSERT_TRUE(written->ok()) << written->error().message;
    // The output is read back by its name, so the writer has to commit first.
    ASSERT_TRUE(writer->commit().ok());
    auto bytes = foundation::readWholeFile(out, 16 << 20);
    ASSERT_TRUE(bytes.ok());
    EXPECT_TRUE(Bytes(bytes->begin(), bytes->end()) == **inMemory) << threads << " threads";
  }

  const auto turned = dir.path() / "turned.jpg";
  // Only the first 64 x 48 x 3 = 9216 samples are used here. Orientation 6 is what makes the
  // streamed edit decline the picture.
  fixtures::writeFile(turned, fixtures::vipsEncode("jpg", samples.data(), 64, 48, 3, false, 6));
  auto writer = foundation::AtomicFileWriter::create(out);
  ASSERT_TRUE(writer.ok());
  EXPECT_FALSE(imaging::editJpegStreamed(turned, TurnColours(), {.quality = 0.9}, *writer).has_value());
  struct stat info {};
  // The size is taken from the writer's own descriptor, because the name still leads to the file
  // committed in the loop above.
  ASSERT_EQ(::fstat(writer->descriptor(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
}

TEST(StreamedEdit, CopiesTheMetadataAsItIs) {
  const fixtures::TempDir dir;
  const auto samples = photoSamples(48, 32, 3);
  const auto file = dir.path() / "tagged.jpg";
  // Orientation 1 puts an EXIF block in the file while leaving the picture upright, so it can
  // still be streamed.
  fixtures::writeFile(file, fixtures::vipsEncode("jpg", samples.data(), 48, 32, 3, false, 1));
  auto streamed = imaging::editJpegStreamed(file, TurnColours(), {.quality = 0.9});
  ASSERT_TRUE(streamed && streamed->ok());
  const auto out = dir.path() / "out.jpg";
  fixtures::writeFile(out, **streamed);
  auto before = imaging::readImageMetadata(file);
  auto after = imaging::readImageMetadata(out);
  ASSERT_TRUE(before.ok() && after.ok());
  // Two empty blocks would also compare equal, so the source must be seen to have EXIF.
  ASSERT_FALSE(before->exif.empty());
  EXPECT_EQ(after->exif, before->exif);
  EXPECT_EQ(after->xmp, before->xmp);
}

// A picture with an RGB profile is converted to sRGB band by band with lcms2, where the whole
// picture goes through libvips' transform: the two agree within a few code values.
TEST(StreamedEdit, TaggedPicturesAreConvertedToSRGBAsTheyStream) {
  const fixtures::TempDir dir;
  const TurnColours edit;
  const auto samples = photoSamples(96, 64, 3);
  const struct {
    const char* name;
    Bytes icc;
  } cases[] = {{"Display P3", fixtures::builtInProfile("p3")}, {"Adobe RGB", colour::adobeRgb()}};
  for (const auto& c : cases) {
    const auto file = dir.path() / "tagged.jpg";
    fixtures::writeFile(file, fixtures::vipsEncodeTagged("jpg", samples.data(), 96, 64, 3, c.icc));
    auto untagged = imaging::decodeImageData(fixtures::vipsEncode("jpg", samples.data(), 96, 64, 3, false));
    // Quality 1.0 on both paths keeps JPEG loss small, so that what differs is mainly the colour
    // conversion.
    const imaging::PixelBytes whole = decodedPixels(editedWhole(file, edit, 1.0));
    for (std::size_t threads : {1, 4}) {
      auto streamed = imaging::editJpegStreamed(file, edit, {.quality = 1.0, .threads = threads});
      ASSERT_TRUE(streamed.has_value()) << c.name;
      ASSERT_TRUE(streamed->ok()) << c.name;
      const imaging::PixelBytes pixels = decodedPixels(**streamed);
      // The loop below indexes both buffers by the size of one, so a mismatch has to stop the test
      // here.
      ASSERT_EQ(pixels.size(), whole.size());
      int largest = 0;
      // The bytes are promoted to int before the subtraction, so 250 - 253 is -3 and counts as 3.
      for (std::size_t i = 0; i < pixels.size(); ++i) largest = std::max(largest, std::abs(pixels[i] - whole[i]));
      EXPECT_LE(largest, 4) << c.name << " on " << threads << " threads";
    }
  }
}

// Each case must come back as an empty optional, which is neither a result nor an error: the
// caller is expected to take the whole-picture path instead.
TEST(StreamedEdit, PicturesThatNeedTheWholePictureAreLeftToTheCaller) {
  const fixtures::TempDir dir;
  const auto rgb = photoSamples(40, 20, 3);
  const std::vector<std::uint8_t> cmyk(40 * 20 * 4, 90);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"turned a quarter (orientation 6)", fixtures::vipsEncode("jpg", rgb.data(), 40, 20, 3, false, 6)},
      {"mirrored (orientation 2)", fixtures::vipsEncode("jpg", rgb.data(), 40, 20, 3, false, 2)},
      {"a profile lcms2 cannot read", withProfileSegment(fixtures::vipsEncode("jpg", rgb.data(), 40, 20, 3, false))},
      {"CMYK", fixtures::vipsEncodeTagged("jpg", cmyk.data(), 40, 20, 4, fixtures::builtInProfile("cmyk"))},
      {"PNG", fixtures::vipsEncode("png", rgb.data(), 40, 20, 3, false)},
  };
  for (const Case& c : cases) {
    // vipsEncodeTagged gives nothing when the save fails, and an empty file would not test the
    // case its name describes.
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    // The name has no extension, so it gives no hint of the format.
    const auto file = dir.path() / "photo";
    fixtures::writeFile(file, c.bytes);
    EXPECT_FALSE(imaging::editJpegStreamed(file, TurnColours(), {.quality = 0.9}).has_value()) << c.name;
  }
}

// Unlike the pictures left to the caller, these fill the optional with an error, so a caller can
// tell a failure from a picture to handle another way.
TEST(StreamedEdit, BrokenOrRefusedPicturesAreErrorsNamingTheFile) {
  const fixtures::TempDir dir;
  const auto samples = photoSamples(200, 100, 3);
  Bytes jpeg = fixtures::vipsEncode("jpg", samples.data(), 200, 100, 3, false);
  const auto file = dir.path() / "photo.jpg";

  // Half of the bytes keeps the start of the JPEG but loses the end of its image data, and the
  // failure has to be reported on one thread and on several.
  fixtures::writeFile(file, Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)));
  for (std::size_t threads : {1, 4}) {
    auto truncated = imaging::editJpegStreamed(file, TurnColours(), {.quality = 0.9, .threads = threads});
    ASSERT_TRUE(truncated.has_value());
    ASSERT_FALSE(truncated->ok());
    EXPECT_NE(truncated->error().message.find(file.string() + ": cannot decode"), std::string::npos)
        << truncated->error().message;
  }

  fixtures::writeFile(file, jpeg);
  const std::uint64_t limit = imaging::decodePixelLimit();
  // 100 x 100 allows 10000 pixels, and the picture has 200 x 100 = 20000.
  imaging::setDecodePixelLimit(100 * 100);
  auto large = imaging::editJpegStreamed(file, TurnColours(), {.quality = 0.9});
  // The limit outlives this test, so it is put back before the assertions: a failing ASSERT
  // returns at once and would leave later tests with the low limit.
  imaging::setDecodePixelLimit(limit);
  ASSERT_TRUE(large.has_value());
  ASSERT_FALSE(large->ok());
  EXPECT_NE(large->error().message.find("more than the decode limit"), std::string::npos) << large->error().message;

  auto missing = imaging::editJpegStreamed(dir.path() / "none.jpg", TurnColours(), {.quality = 0.9});
  ASSERT_TRUE(missing.has_value());
  ASSERT_FALSE(missing->ok());
  EXPECT_NE(missing->error().message.find("none.jpg: no such file"), std::string::npos);
}

}  // namespace
