// lut: make, convert, check and try the looks (LUT images of 64 tiles of 64 x 64 pixels).
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ContactSheetPart.h"
#include "CubeFile.h"
#include "HaldImage.h"
#include "ImageFiles.h"
#include "LookApply.h"
#include "LutImage.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"
#include "imaging/LookNames.h"
#include "imaging/Start.h"

namespace {

using foundation::Error;
using foundation::Status;

// The bundle's looks are film0 to film53, and this bounds the loops over them. The help texts and
// the upper limit of --columns write the number out again, so they have to change with it.
constexpr int kLooks = 54;
// A 256-point cube written out in full is about 450 MB.
constexpr std::size_t kLargestCubeFile = std::size_t{1} << 30;

// A file the build puts beside the program's folder (<prefix>/bin/lut -> <prefix>/<relative>),
// so a built tree and an installed one both find it.
std::filesystem::path besideProgram(const std::filesystem::path& relative) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the link the program's folder is unknown, so just the last part of the name is tried,
  // in the working directory: share/velora/looks.json becomes looks.json.
  if (error) return relative.filename();
  // The first parent_path drops the program's name and the second its folder: /opt/x/bin/lut gives
  // /opt/x.
  return self.parent_path().parent_path() / relative;
}

// The built tree's folder wins when it exists. The installed one is returned untested, so a bundle
// missing from both places is reported later, by lookFile, when a look is asked for by name.
std::filesystem::path defaultBundle() {
  const auto built = besideProgram("extensions/Velora-widget.bundle");
  if (std::filesystem::is_directory(built)) return built;
  return besideProgram("lib/velora/extensions/Velora-widget.bundle");
}

// The processors this process may run on (its affinity, as taskset or a cpuset leaves it).
std::size_t usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // When the affinity cannot be read, one thread still does the work.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// The output name is checked first, so a bad one costs no decoding. A .jpg result is then tried as
// a stream; any other format, or a photo that cannot be streamed, takes the path that decodes the
// whole picture. Both paths start from the same loaded look and interpolation.
Status apply(const std::string& look, const std::string& in, const std::string& out,
             const std::filesystem::path& bundle, int quality, lut::Interpolation interpolation) {
  if (auto refused = lut::checkOutputName(out, /*lut=*/false); !refused) return refused;
  VELORA_TRY(auto lutImage, lut::loadLook(look, bundle));
  // JPEG to JPEG goes a band of rows at a time when nothing needs the whole picture (upright, its
  // profile one lcms2 converts): the same pixels, without holding or copying the picture, the
  // result written to its file as it is encoded.
  if (imaging::imageFormatForFile(out) == imaging::ImageFormat::jpeg) {
    VELORA_TRY(auto operation, lut::lookOperation(lutImage, interpolation));
    VELORA_TRY(auto file, foundation::AtomicFileWriter::create(out));
    // There are three outcomes. An empty result means this photo is not one to stream, and control
    // falls through to the whole-picture path. A failed status is returned as it is, without a
    // commit. Success commits the file, which is what puts the result under its name.
    if (auto streamed = imaging::editJpegStreamed(in, *operation,
                                                  {.quality = quality / 100.0, .threads = usableProcessors()}, file)) {
      if (!*streamed) return *streamed;
      return file.commit();
    }
  }
  // Metadata is read separately from the pixels and passed to writeImage by pointer, so it has to
  // live until that call returns.
  VELORA_TRY(auto metadata, imaging::readImageMetadata(in));
  VELORA_TRY(auto photo, lut::readImage(in));
  // applyLook would refuse an empty photo too, but its error could not name the file.
  if (photo->isEmpty()) return Error{in + ": the photo has no pixels"};
  VELORA_TRY(auto result, lut::applyLook(lutImage, photo, interpolation));
  // The command line's 1..100 becomes the 0..1 that WriteOptions takes: 90 gives 0.9. Dividing by
  // 100.0 matters, as whole-number division would give 0 for every quality below 100.
  return lut::writeImage(out, result, {.lut = false, .quality = quality / 100.0, .metadata = &metadata});
}

// The looks' names in the looks table `file`; errors name the file.
foundation::Result<std::vector<std::string>> lookNames(const std::filesystem::path& file) {
  VELORA_TRY(auto text, foundation::readWholeFile(file, 16 << 20));
  auto names = imaging::readLookNames(text);
  // The parser sees just the text, so the file's name is put in front of its error here.
  if (!names) return Error{file.string() + ": " + names.error().message};
  return names;
}

// Captions from the looks table; the bundle's file names where it cannot be read.
std::vector<std::string> captions(const std::filesystem::path& looksTable) {
  // Captions are an extra, so a table that cannot be read is logged and does not stop the sheet.
  // The list has an entry for every look, whatever the table's length.
  std::vector<std::string> names(kLooks);
  auto table = lookNames(looksTable);
  if (!table) foundation::Log::diagnostic("lut: captions are file names: " + table.error().message);
  for (int n = 0; n < kLooks; ++n) {
    const std::string file = "film" + std::to_string(n);
    // The table is tested before its size is. With "Dusk" as entry 7 the caption is "Dusk
    // (film7)"; with an empty name, a table that ends earlier or no table at all, it is "film7".
    const std::string name = table && static_cast<std::size_t>(n) < table->size() ? (*table)[n] : "";
    names[n] = name.empty() ? file : name + " (" + file + ")";
  }
  return names;
}

// The photo is reduced to the cell's width once, before the loop, so each look is applied to a
// small picture and not to the full photo. Cells are added in look order, which keeps each in step
// with its caption. One look that fails to load or apply ends the command before any sheet is
// written.
Status sheet(const std::string& in, const std::string& out, const std::filesystem::path& bundle,
             const std::filesystem::path& looksTable, int cell, int columns) {
  if (auto refused = lut::checkOutputName(out, /*lut=*/false); !refused) return refused;
  VELORA_TRY(auto photo, lut::readThumbnail(in, cell));
  const std::vector<std::string> names = captions(looksTable);
  std::vector<lut::SheetCell> cells;
  for (int n = 0; n < kLooks; ++n) {
    VELORA_TRY(auto lutImage, lut::loadLook("film" + std::to_string(n) + ".png", bundle));
    VELORA_TRY(auto filtered, lut::applyLook(lutImage, photo));
    cells.push_back({names[n], filtered});
  }
  VELORA_TRY(auto contact, lut::makeContactSheetFromPart(cells, columns));
  return lut::writeImage(out, contact);
}

Status importCube(const std::string& in, const std::string& out) {
  if (auto refused = lut::checkOutputName(out, /*lut=*/true); !refused) return refused;
  VELORA_TRY(auto text, foundation::readWholeFile(in, kLargestCubeFile));
  auto parsed = lut::parseCubeFile(text);
  if (!parsed) return Error{in + ": " + parsed.error().message};
  // The cube is resampled to 64 entries a side while its domain is mapped onto 0..1, so
  // lutImageFromCube receives one that already has the size it needs.
  return lut::writeImage(out, lut::lutImageFromCube(lut::cubeOverUnitDomain(*parsed, lut::kLookSize)), {.lut = true});
}

Status exportCube(const std::string& look, const std::string& out, const std::filesystem::path& bundle) {
  // loadLook finds the file again by itself; the path is wanted here for the title, which is the
  // file name without its extension: LOOK "film7" gives film7.png and so the title "film7".
  VELORA_TRY(auto file, lut::lookFile(look, bundle));
  VELORA_TRY(auto image, lut::loadLook(look, bundle));
  return foundation::writeFileAtomically(out, lut::formatCubeFile(lut::cubeFromLutImage(image), file.stem().string()));
}

Status importHald(const std::string& in, const std::string& out) {
  if (auto refused = lut::checkOutputName(out, /*lut=*/true); !refused) return refused;
  // The size is checked on the header, before anything is decoded: a file that only claims a
  // huge picture costs nothing.
  VELORA_TRY(auto header, lut::readImageHeader(in));
  // Level 8 means 512 x 512 pixels and a cube of 64 a side. Level 4 is 64 x 64 pixels with 16 a
  // side, which lutImageFromCube then resamples to 64.
  if (auto level = lut::haldLevel(header.width, header.height); !level) return Error{in + ": " + level.error().message};
  VELORA_TRY(auto image, lut::readImage(in));
  auto cube = lut::cubeFromHaldImage(image);
  if (!cube) return Error{in + ": " + cube.error().message};
  return lut::writeImage(out, lut::lutImageFromCube(*cube), {.lut = true});
}

// The level fixes how much of the look is kept. Level 8 holds all 64 entries a side; level 4 has
// room for 16, so 262,144 entries are reduced to 4,096. The range 2..16 is enforced by the --level
// option and not here.
Status exportHald(const std::string& look, const std::string& out, int level, const std::filesystem::path& bundle) {
  if (auto refused = lut::checkOutputName(out, /*lut=*/true); !refused) return refused;
  VELORA_TRY(auto image, lut::loadLook(look, bundle));
  return lut::writeImage(out, lut::haldImageFromCube(lut::cubeFromLutImage(image), level), {.lut = true});
}

// Goes through loadLook's steps itself instead of calling it, because the report needs the file's
// path as well as the picture. The size is tested on the header and again on the decoded pixels.
// Translucent pixels bring a note, not a failure, so the command still succeeds.
Status check(const std::string& look, const std::filesystem::path& bundle) {
  VELORA_TRY(auto file, lut::lookFile(look, bundle));
  const std::string shown = file.string();
  VELORA_TRY(auto header, lut::readImageHeader(file));
  if (auto tiles = lut::lutTilesAcross(header.width, header.height); !tiles)
    return Error{shown + " is not a LUT image: " + tiles.error().message};
  VELORA_TRY(auto image, lut::readImage(file));
  auto tiles = lut::lutTilesAcross(image);
  if (!tiles) return Error{shown + " is not a LUT image: " + tiles.error().message};
  std::size_t translucent = 0;
  const auto& bytes = image->pixels()->bytes;
  // Alpha is the last of each pixel's four bytes, hence the start at 3 and the step of 4; the
  // comparison adds 1 or 0.
  for (std::size_t i = 3; i < bytes.size(); i += 4) translucent += bytes[i] != 255;
  // 64 / *tiles is the number of rows and divides exactly, since a valid image has 64 tiles: 4096
  // x 64 pixels print as 64 x 1 tiles.
  std::printf("%s: a valid LUT image, %d x %d pixels, %d x %d tiles\n", shown.c_str(), image->pixelWidth(),
              image->pixelHeight(), *tiles, 64 / *tiles);
  if (translucent > 0) {
    std::printf("note: %zu pixels are not opaque; their colours are used premultiplied, as stored\n", translucent);
  }
  return foundation::okStatus();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "lut: apply, convert and check the looks of the widget extension.\n"
      "A look is a LUT image of 64 tiles of 64 x 64 pixels (512 x 512 or 4096 x 64, ...):\n"
      "in tile t the pixel at (x, y) is the output colour for red x, green y, blue t."};
  // Exactly one subcommand runs, which is why they can all share the variables below.
  app.require_subcommand(1);
  std::filesystem::path bundle = defaultBundle();
  app.add_option("--bundle", bundle, "The widget bundle holding film0.png .. film53.png")->default_str(bundle.string());

  std::filesystem::path looksTable = besideProgram("share/velora/looks.json");
  app.add_option("--looks", looksTable, "The looks table, for the contact sheet's captions")
      ->default_str(looksTable.string());

  // The options write into these variables and the callbacks read them by reference, so they must
  // outlive app.parse. Each initial value is the default shown in the help; 9 columns set the 54
  // looks out in 6 rows.
  std::string look, in, out;
  int cell = 200, columns = 9, level = lut::kLookHaldLevel, quality = 90;
  std::string interpolation = "trilinear";
  // A callback returns nothing to the parser, so it leaves its outcome here for the test after
  // parsing.
  Status status = foundation::okStatus();

  auto* applyCommand = app.add_subcommand("apply", "Apply a look to a photo");
  applyCommand->add_option("LOOK", look, "A bundle name (film7.png) or a LUT image file")->required();
  applyCommand->add_option("IN", in, "The photo")->required();
  applyCommand->add_option("OUT", out, "The result; its extension gives the format (.jpg, .png, .tif, .webp)")
      ->required();
  applyCommand->add_option("--quality", quality, "JPEG and WebP quality")
      ->check(CLI::Range(1, 100))
      ->capture_default_str();
  applyCommand->add_option("--interp", interpolation, "Interpolation between the cube's entries")
      ->check(CLI::IsMember({"trilinear", "tetrahedral"}))
      ->capture_default_str();
  applyCommand->footer(
      "The result keeps the photo's metadata (date, camera, place; EXIF and XMP) with its orientation applied,\n"
      "and its colours are sRGB. trilinear is what the widgets use.");
  applyCommand->callback([&] {
    status = apply(look, in, out, bundle, quality,
                   interpolation == "tetrahedral" ? lut::Interpolation::tetrahedral : lut::Interpolation::trilinear);
  });

  auto* sheetCommand = app.add_subcommand("sheet", "A contact sheet of a photo under all 54 looks, captioned");
  sheetCommand->add_option("IN", in, "The photo")->required();
  sheetCommand->add_option("OUT", out, "The sheet (.jpg, .png, .tif or .webp)")->required();
  sheetCommand->add_option("--cell", cell, "Width of each picture in pixels")
      ->check(CLI::Range(32, 2000))
      ->capture_default_str();
  sheetCommand->add_option("--columns", columns, "Pictures per row")->check(CLI::Range(1, 54))->capture_default_str();
  sheetCommand->callback([&] { status = sheet(in, out, bundle, looksTable, cell, columns); });

  auto* importCommand = app.add_subcommand("import", "A .cube file (any LUT_3D_SIZE, resampled to 64) to a LUT image");
  importCommand->add_option("FILE", in, "The .cube file")->required();
  importCommand->add_option("OUT", out, "The LUT image (.png, .tif or .webp, lossless)")->required();
  importCommand->callback([&] { status = importCube(in, out); });

  auto* exportCommand = app.add_subcommand("export", "A LUT image to a .cube file (LUT_3D_SIZE 64)");
  exportCommand->add_option("LOOK", look, "A bundle name (film7.png) or a LUT image file")->required();
  exportCommand->add_option("OUT", out, "The .cube file")->required();
  exportCommand->callback([&] { status = exportCube(look, out, bundle); });

  auto* importHaldCommand = app.add_subcommand("import-hald", "A HaldCLUT image (square, level 2..16) to a LUT image");
  importHaldCommand->add_option("HALD", in, "The Hald image")->required();
  importHaldCommand->add_option("OUT", out, "The LUT image (.png, .tif or .webp, lossless)")->required();
  importHaldCommand->callback([&] { status = importHald(in, out); });

  auto* exportHaldCommand = app.add_subcommand("export-hald", "A LUT image to a HaldCLUT image (level 8: 512 x 512)");
  exportHaldCommand->add_option("LOOK", look, "A bundle name (film7.png) or a LUT image file")->required();
  exportHaldCommand->add_option("OUT", out, "The Hald image (.png, .tif or .webp, lossless)")->required();
  exportHaldCommand->add_option("--level", level, "Hald level")->check(CLI::Range(2, 16))->capture_default_str();
  exportHaldCommand->callback([&] { status = exportHald(look, out, level, bundle); });

  auto* checkCommand = app.add_subcommand("check", "Is FILE a valid LUT image, and if not, why not");
  checkCommand->add_option("LOOK", look, "A bundle name (film7.png) or an image file")->required();
  checkCommand->callback([&] { status = check(look, bundle); });

  // Before parsing: the subcommands run as they are parsed.
  if (auto started = imaging::start(); !started) {
    // This comes before the arguments are looked at, so even a request for help ends with 1 when
    // imaging cannot start.
    foundation::Log::diagnostic("lut: " + started.error().message);
    return 1;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A request for help arrives as a ParseError too; exit prints what belongs to each case and
    // returns 0 for help and another code for a usage error.
    return app.exit(error);
  }
  // The arguments were good but the command itself failed; its message is logged and the exit code
  // is 1.
  if (!status) {
    foundation::Log::diagnostic("lut: " + status.error().message);
    return 1;
  }
  return 0;
}
