// The lut command line, run as a person runs it: formats chosen by the output's name, metadata
// kept, looks named as in `apply` everywhere, captions from the looks table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <fstream>

#include "codecs_fixtures.h"
#include "common/BuiltProgram.h"
#include "imaging/Codecs.h"
#include "lut/lut_fixtures.h"

namespace fs = std::filesystem;

namespace {

using ToolRun = testing_support::ProgramRun;
using testing_support::buildDir;

ToolRun lutTool(const std::vector<std::string>& arguments) {
  return testing_support::runBuiltProgram("lut", arguments);
}

// A file shorter than count gives just the bytes it has, and one that cannot be opened gives an
// empty string, so comparisons fail cleanly instead of matching padding.
std::string firstBytes(const fs::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// The warm look with a rough surface, so that interpolations differ inside the cube's cells.
lutfix::Rgba roughLook(int x, int y, int t) {
  lutfix::Rgba rgba = lutfix::warmLook(x, y, t);
  // Mixes the three indices into repeatable pseudo-random bits. The arithmetic is unsigned, so
  // overflow wraps in a defined way, and every run produces the same look.
  const unsigned hash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                        static_cast<unsigned>(t) * 83492791u;
  for (int c = 0; c < 3; ++c) {
    // Each channel takes the hash from a different bit onwards, giving an offset from -20 to 20.
    const int noise = static_cast<int>((hash >> (8 * c)) % 41) - 20;
    rgba[c] = static_cast<std::uint8_t>(std::clamp(rgba[c] + noise, 0, 255));
  }
  return rgba;
}

class LutTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lut-tool-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "bundle");
    lutfix::writePng(dir_ / "bundle" / "film0.png", lutfix::makeLut(8, roughLook));
    lutfix::writePng(dir_ / "photo.png", lutfix::makePhoto(64, 48, false));
  }
  // Removes the outputs too, so that a check that no file was written cannot be upset by an
  // earlier test: the directory name is the same for every test in the process.
  void TearDown() override { fs::remove_all(dir_); }

  ToolRun run(std::vector<std::string> arguments) {
    // The option goes in front of the command word. Tests that need the bundle built beside the
    // program call lutTool directly instead.
    arguments.insert(arguments.begin(), {"--bundle", (dir_ / "bundle").string()});
    return lutTool(arguments);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A 40 x 20 JPEG with a date, a camera, a place and an XMP rating, stored with `orientation`
  // (6: the camera was turned, shown 20 x 40).
  fs::path taggedPhoto(std::uint16_t orientation) {
    const fs::path file = dir_ / "tagged.jpg";
    auto jpeg = imaging::encodeJPEG(*lutfix::makePhoto(40, 20, false), 0.9);
    EXPECT_TRUE(jpeg);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "Testmaker";
    exif["Exif.Image.Model"] = "Model 7";
    exif["Exif.Image.Orientation"] = orientation;
    exif["Exif.Photo.PixelXDimension"] = uint32_t{40};
    exif["Exif.Photo.PixelYDimension"] = uint16_t{20};
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "45/1 30/1 0/1";
    image->xmpData()["Xmp.xmp.Rating"] = "4";
    image->writeMetadata();
    return file;
  }

  fs::path dir_;
};

// Checks the content and not just the name: the first bytes of each output must be the signature
// of the format its extension asks for. The upper-case JPEG shows that the case of the extension
// does not matter.
TEST_F(LutTool, TheOutputFormatFollowsTheNameOrTheNameIsRefused) {
  const struct {
    const char* name;
    std::string magic;
  } formats[] = {{"out.jpg", "\xff\xd8\xff"}, {"out.JPEG", "\xff\xd8\xff"}, {"out.png", "\x89PNG"},
                 {"out.tif", "II*"},          {"out.tiff", "II*"},          {"out.webp", "RIFF"}};
  for (const auto& format : formats) {
    const ToolRun result = run({"apply", "film0", path("photo.png"), path(format.name)});
    ASSERT_EQ(result.exitCode, 0) << format.name << ": " << result.out;
    // Reads exactly as many bytes as the signature has, since the lengths differ: 3 for JPEG and
    // TIFF, 4 for PNG and RIFF.
    EXPECT_EQ(firstBytes(dir_ / format.name, format.magic.size()), format.magic) << format.name;
    if (format.magic == "II*") continue;  // written for other programs; the platform reads no TIFF
    auto decoded = imaging::decodeImageFile(dir_ / format.name);
    ASSERT_TRUE(decoded) << format.name;
    EXPECT_EQ((*decoded)->pixelWidth(), 64) << format.name;
  }
  for (const char* name : {"out.bmp", "out", "out.gif"}) {
    const ToolRun result = run({"apply", "film0", path("photo.png"), path(name)});
    EXPECT_EQ(result.exitCode, 1) << name;
    EXPECT_NE(result.out.find("cannot tell the format"), std::string::npos) << result.out;
    // A refused name must leave nothing behind, not even an empty file.
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  }
  // A LUT image must keep its colours exactly: no JPEG.
  const ToolRun lossy = run({"export-hald", "film0", path("hald.jpg")});
  EXPECT_EQ(lossy.exitCode, 1);
  EXPECT_NE(lossy.out.find("JPEG would change"), std::string::npos) << lossy.out;
}

// An upright photo is edited a band of rows at a time, a turned one whole: both keep their
// metadata, shown upright.
TEST_F(LutTool, ApplyKeepsTheMetadataWithTheOrientationApplied) {
  const struct {
    std::uint16_t orientation;
    int width, height;
  } cases[] = {{1, 40, 20}, {6, 20, 40}};
  for (const auto& c : cases) {
    const fs::path photo = taggedPhoto(c.orientation);
    ASSERT_EQ(run({"apply", "film0", photo.string(), path("out.jpg")}).exitCode, 0) << c.orientation;
    auto decoded = imaging::decodeImageFile(dir_ / "out.jpg");
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)->pixelWidth(), c.width) << c.orientation;
    EXPECT_EQ((*decoded)->pixelHeight(), c.height) << c.orientation;

    auto image = Exiv2::ImageFactory::open(path("out.jpg"));
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    const auto text = [&](const char* key) {
      const auto it = exif.findKey(Exiv2::ExifKey(key));
      return it == exif.end() ? std::string("(none)") : it->toString();
    };
    EXPECT_EQ(text("Exif.Image.Make"), "Testmaker") << c.orientation;
    EXPECT_EQ(text("Exif.Image.Model"), "Model 7") << c.orientation;
    EXPECT_EQ(text("Exif.Photo.DateTimeOriginal"), "2024:05:06 07:08:09") << c.orientation;
    EXPECT_EQ(text("Exif.GPSInfo.GPSLatitude"), "45/1 30/1 0/1") << c.orientation;
    EXPECT_EQ(text("Exif.Image.Orientation"), "1") << c.orientation;
    EXPECT_EQ(text("Exif.Photo.PixelXDimension"), std::to_string(c.width)) << c.orientation;
    EXPECT_EQ(text("Exif.Photo.PixelYDimension"), std::to_string(c.height)) << c.orientation;
    const auto rating = image->xmpData().findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
    EXPECT_TRUE(rating != image->xmpData().end() && rating->toString() == "4") << c.orientation;
  }
}

// A photo with a colour profile is converted to sRGB before the look (a band at a time); without
// its profile the numbers would be taken as sRGB.
TEST_F(LutTool, ATaggedPhotoIsConvertedToSRGB) {
  lutfix::writePng(dir_ / "bundle" / "identity.png", lutfix::makeLut(8, lutfix::identityLook));
  const std::vector<std::uint8_t> green = [] {
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 32 * 24; ++i) samples.insert(samples.end(), {100, 180, 60});
    return samples;
  }();
  fixtures::writeFile(dir_ / "p3.jpg",
                      fixtures::vipsEncodeTagged("jpg", green.data(), 32, 24, 3, fixtures::builtInProfile("p3")));
  auto expected = imaging::decodeImageFile(dir_ / "p3.jpg");  // in sRGB
  ASSERT_TRUE(expected);
  const std::uint8_t* want = (*expected)->pixels()->row(12) + 16 * 4;
  ASSERT_GT(std::abs(want[0] - 100) + std::abs(want[2] - 60), 20) << "the profile changes the colour";

  ASSERT_EQ(run({"apply", "identity", path("p3.jpg"), path("out.jpg")}).exitCode, 0);
  auto out = imaging::decodeImageFile(dir_ / "out.jpg");
  ASSERT_TRUE(out);
  const std::uint8_t* got = (*out)->pixels()->row(12) + 16 * 4;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 4) << "channel " << c;
}

TEST_F(LutTool, QualityAndInterpolationAreChosenOrRefused) {
  ASSERT_EQ(run({"apply", "--quality", "20", "film0", path("photo.png"), path("low.jpg")}).exitCode, 0);
  ASSERT_EQ(run({"apply", "--quality", "98", "film0", path("photo.png"), path("high.jpg")}).exitCode, 0);
  // The file size stands in for the quality: the same picture at 20 must take fewer bytes than at
  // 98, which shows that the option reaches the encoder.
  EXPECT_LT(fs::file_size(dir_ / "low.jpg"), fs::file_size(dir_ / "high.jpg"));
  EXPECT_NE(run({"apply", "--quality", "0", "film0", path("photo.png"), path("bad.jpg")}).exitCode, 0);

  ASSERT_EQ(run({"apply", "--interp", "tetrahedral", "film0", path("photo.png"), path("tetra.png")}).exitCode, 0);
  ASSERT_EQ(run({"apply", "--interp", "trilinear", "film0", path("photo.png"), path("tri.png")}).exitCode, 0);
  auto tetra = imaging::decodeImageFile(dir_ / "tetra.png");
  auto tri = imaging::decodeImageFile(dir_ / "tri.png");
  ASSERT_TRUE(tetra && tri);
  // The rough film0 look matters here, as a smooth one could round to the same bytes under both
  // methods. PNG output is lossless, so a difference can only come from the interpolation.
  EXPECT_NE((*tetra)->pixels()->bytes, (*tri)->pixels()->bytes);
  const ToolRun cubic = run({"apply", "--interp", "cubic", "film0", path("photo.png"), path("cubic.png")});
  EXPECT_NE(cubic.exitCode, 0);
  EXPECT_FALSE(fs::exists(dir_ / "cubic.png"));
}

// Looks are named both with and without ".png", and both must find the same file in the bundle.
// The unknown name must be reported as a missing look.
TEST_F(LutTool, EveryCommandTakesALookByNameAsApplyDoes) {
  const ToolRun checked = run({"check", "film0"});
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
  EXPECT_NE(checked.out.find("a valid LUT image"), std::string::npos) << checked.out;
  EXPECT_EQ(run({"export", "film0.png", path("look.cube")}).exitCode, 0);
  // The size line stands in the header before the table rows, so the first 200 bytes are enough to
  // find it.
  EXPECT_NE(firstBytes(dir_ / "look.cube", 200).find("LUT_3D_SIZE 64"), std::string::npos);
  EXPECT_EQ(run({"export-hald", "film0", path("hald.png")}).exitCode, 0);
  const ToolRun missing = run({"check", "film99"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.out.find("no look named \"film99\""), std::string::npos) << missing.out;
}

TEST_F(LutTool, WithoutABundleOptionTheBuiltBundleBesideTheProgramIsUsed) {
  // Called without run, which would add the bundle option. The temporary bundle has no film7, and
  // the path searched for below shows which bundle the look came from.
  const ToolRun checked = lutTool({"check", "film7"});
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
  EXPECT_NE(checked.out.find((buildDir() / "extensions/Velora-widget.bundle/film7.png").string()), std::string::npos)
      << checked.out;
}

TEST_F(LutTool, TheContactSheetIsCaptionedFromTheLooksTable) {
  // The real bundle and looks table beside the program: no warning about captions.
  const ToolRun captioned = lutTool({"sheet", "--cell", "32", path("photo.png"), path("named.png")});
  ASSERT_EQ(captioned.exitCode, 0) << captioned.out;
  // Here finding nothing is the success: the warning must be absent.
  EXPECT_EQ(captioned.out.find("captions are file names"), std::string::npos) << captioned.out;
  // Without a table the captions fall back to the file names, and the sheet says so.
  const ToolRun fallback =
      lutTool({"--looks", path("missing.json"), "sheet", "--cell", "32", path("photo.png"), path("files.png")});
  ASSERT_EQ(fallback.exitCode, 0) << fallback.out;
  EXPECT_NE(fallback.out.find("captions are file names"), std::string::npos) << fallback.out;
  auto named = imaging::decodeImageFile(dir_ / "named.png");
  auto files = imaging::decodeImageFile(dir_ / "files.png");
  ASSERT_TRUE(named && files);
  // Both sheets show the same photo with the same looks and cell size, so only the captions can
  // make the pixels differ. It also guards against a run that prints no warning yet still draws
  // file names.
  EXPECT_NE((*named)->pixels()->bytes, (*files)->pixels()->bytes);  // the captions differ
}

// Pictures are judged by their header before any decode: a file that only claims a huge picture
// is refused by its size at once, and files in formats the tool does not read by their content.
TEST_F(LutTool, PicturesAreJudgedByTheirHeaderBeforeAnyDecode) {
  // Only a header, without any pixel values. It claims the 512 x 512 a LUT image may have, so a
  // check of the size alone would let it through.
  const fixtures::Bytes pgm = {'P', '2', ' ', '5', '1', '2', ' ', '5', '1', '2', ' '};
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    const char* command;
    const char* says;
  };
  const Case cases[] = {
      {"text PGM claiming 512 x 512", pgm, "check", "not an image this program reads"},
      {"text PGM, as a Hald image", pgm, "import-hald", "not an image this program reads"},
      // Decoding first would allocate 900 MB for these; the header alone shows they are no LUT.
      {"PNG claiming 15000 x 15000", fixtures::pngHeaderClaiming(15000, 15000), "check", "15000 x 15000"},
      {"PNG claiming 15000 x 15000, exported", fixtures::pngHeaderClaiming(15000, 15000), "export", "15000 x 15000"},
      {"PNG claiming 15000 x 15000, as a Hald image", fixtures::pngHeaderClaiming(15000, 15000), "import-hald",
       "this one is 15000"},
      // The right size, but the data cannot hold it.
      {"PNG claiming 512 x 512", fixtures::pngHeaderClaiming(512, 512), "check", "cannot decode"},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same file, so the tool cannot judge by the name, which always ends
    // in .png.
    fixtures::writeFile(path("claims.png"), c.bytes);
    std::vector<std::string> arguments = {c.command, path("claims.png")};
    // The check command takes only the input; the others also need a place to write to.
    if (std::string(c.command) != "check") arguments.push_back(path("out.png"));
    const ToolRun result = run(arguments);
    EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result.out;
    EXPECT_NE(result.out.find(c.says), std::string::npos) << c.name << ": " << result.out;
    // Guards against a run that reports a valid LUT first and fails only afterwards, which the
    // exit code and the message above would not reveal.
    EXPECT_EQ(result.out.find("a valid LUT image"), std::string::npos) << c.name << ": " << result.out;
  }
}

}  // namespace
