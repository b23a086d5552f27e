// lut: make, convert, check and try the looks (LUT images of 64 tiles of 64 x 64 pixels).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ContactSheet.h"
#include "CubeFile.h"
#include "HaldImage.h"
#include "ImageFiles.h"
#include "LookApply.h"
#include "LutImage.h"
#include "foundation/AtomicFile.h"

namespace {

using foundation::Error;
using foundation::Status;

constexpr int kLooks = 54;

// The widget bundle beside the tool: <build>/bin/lut -> <build>/extensions/Velora-widget.bundle.
std::filesystem::path defaultBundle() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "Velora-widget.bundle";
  return self.parent_path().parent_path() / "extensions" / "Velora-widget.bundle";
}

Status apply(const std::string& look, const std::string& in, const std::string& out,
             const std::filesystem::path& bundle) {
  VELORA_TRY(auto lutImage, lut::loadLook(look, bundle));
  VELORA_TRY(auto photo, lut::readImage(in));
  if (photo->isEmpty()) return Error{in + ": the photo has no pixels"};
  VELORA_TRY(auto result, lut::applyLook(lutImage, photo));
  return lut::writeImage(out, result);
}

Status sheet(const std::string& in, const std::string& out, const std::filesystem::path& bundle, int cell,
             int columns) {
  VELORA_TRY(auto photo, lut::readThumbnail(in, cell));
  std::vector<lut::SheetCell> cells;
  for (int n = 0; n < kLooks; ++n) {
    const std::string name = "film" + std::to_string(n) + ".png";
    VELORA_TRY(auto lutImage, lut::loadLook(name, bundle));
    VELORA_TRY(auto filtered, lut::applyLook(lutImage, photo));
    cells.push_back({name, filtered});
  }
  VELORA_TRY(auto contact, lut::makeContactSheet(cells, columns));
  return lut::writeImage(out, contact);
}

Status importCube(const std::string& in, const std::string& out) {
  VELORA_TRY(auto text, foundation::readWholeFile(in));
  auto parsed = lut::parseCubeFile(text);
  if (!parsed) return Error{in + ": " + parsed.error().message};
  return lut::writeImage(out, lut::lutImageFromCube(lut::cubeOverUnitDomain(*parsed, lut::kLookSize)));
}

// The size is checked on the header, before anything is decoded: a file that only claims a huge
// picture costs nothing.
foundation::Result<lut::Cube> readLutCube(const std::string& in) {
  VELORA_TRY(auto header, lut::readImageHeader(in));
  if (auto tiles = lut::lutTilesAcross(header.width, header.height); !tiles)
    return Error{in + " is not a LUT image: " + tiles.error().message};
  VELORA_TRY(auto image, lut::readImage(in));
  if (auto tiles = lut::lutTilesAcross(image); !tiles)
    return Error{in + " is not a LUT image: " + tiles.error().message};
  return lut::cubeFromLutImage(image);
}

Status exportCube(const std::string& in, const std::string& out) {
  VELORA_TRY(auto cube, readLutCube(in));
  return foundation::writeFileAtomically(out, lut::formatCubeFile(cube, std::filesystem::path(in).stem().string()));
}

Status importHald(const std::string& in, const std::string& out) {
  VELORA_TRY(auto header, lut::readImageHeader(in));
  if (auto level = lut::haldLevel(header.width, header.height); !level) return Error{in + ": " + level.error().message};
  VELORA_TRY(auto image, lut::readImage(in));
  auto cube = lut::cubeFromHaldImage(image);
  if (!cube) return Error{in + ": " + cube.error().message};
  return lut::writeImage(out, lut::lutImageFromCube(*cube));
}

Status exportHald(const std::string& in, const std::string& out, int level) {
  VELORA_TRY(auto cube, readLutCube(in));
  return lut::writeImage(out, lut::haldImageFromCube(cube, level));
}

Status check(const std::string& file) {
  VELORA_TRY(auto header, lut::readImageHeader(file));
  if (auto tiles = lut::lutTilesAcross(header.width, header.height); !tiles)
    return Error{file + " is not a LUT image: " + tiles.error().message};
  VELORA_TRY(auto image, lut::readImage(file));
  auto tiles = lut::lutTilesAcross(image);
  if (!tiles) return Error{file + " is not a LUT image: " + tiles.error().message};
  std::size_t translucent = 0;
  const auto& bytes = image->pixels()->bytes;
  for (std::size_t i = 3; i < bytes.size(); i += 4) translucent += bytes[i] != 255;
  std::printf("%s: a valid LUT image, %d x %d pixels, %d x %d tiles\n", file.c_str(), image->pixelWidth(),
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
  app.require_subcommand(1);
  std::filesystem::path bundle = defaultBundle();
  app.add_option("--bundle", bundle, "The widget bundle holding film0.png .. film53.png")->default_str(bundle.string());

  std::string look, in, out;
  int cell = 200, columns = 9, level = lut::kLookHaldLevel;
  Status status = foundation::okStatus();

  auto* applyCommand = app.add_subcommand("apply", "Apply a look to a photo");
  applyCommand->add_option("LOOK", look, "A bundle name (film7.png) or a LUT image file")->required();
  applyCommand->add_option("IN", in, "The photo")->required();
  applyCommand->add_option("OUT", out, "The result (.png, or .jpg)")->required();
  applyCommand->callback([&] { status = apply(look, in, out, bundle); });

  auto* sheetCommand = app.add_subcommand("sheet", "A contact sheet of a photo under all 54 looks, captioned");
  sheetCommand->add_option("IN", in, "The photo")->required();
  sheetCommand->add_option("OUT", out, "The sheet (.jpg or .png)")->required();
  sheetCommand->add_option("--cell", cell, "Width of each picture in pixels")
      ->check(CLI::Range(32, 2000))
      ->capture_default_str();
  sheetCommand->add_option("--columns", columns, "Pictures per row")->check(CLI::Range(1, 54))->capture_default_str();
  sheetCommand->callback([&] { status = sheet(in, out, bundle, cell, columns); });

  auto* importCommand = app.add_subcommand("import", "A .cube file (any LUT_3D_SIZE, resampled to 64) to a LUT image");
  importCommand->add_option("FILE", in, "The .cube file")->required();
  importCommand->add_option("OUT", out, "The LUT image (.png)")->required();
  importCommand->callback([&] { status = importCube(in, out); });

  auto* exportCommand = app.add_subcommand("export", "A LUT image to a .cube file (LUT_3D_SIZE 64)");
  exportCommand->add_option("LUT", in, "The LUT image")->required();
  exportCommand->add_option("OUT", out, "The .cube file")->required();
  exportCommand->callback([&] { status = exportCube(in, out); });

  auto* importHaldCommand = app.add_subcommand("import-hald", "A HaldCLUT image (square, level 2..16) to a LUT image");
  importHaldCommand->add_option("HALD", in, "The Hald image")->required();
  importHaldCommand->add_option("OUT", out, "The LUT image (.png)")->required();
  importHaldCommand->callback([&] { status = importHald(in, out); });

  auto* exportHaldCommand = app.add_subcommand("export-hald", "A LUT image to a HaldCLUT image (level 8: 512 x 512)");
  exportHaldCommand->add_option("LUT", in, "The LUT image")->required();
  exportHaldCommand->add_option("OUT", out, "The Hald image (.png)")->required();
  exportHaldCommand->add_option("--level", level, "Hald level")->check(CLI::Range(2, 16))->capture_default_str();
  exportHaldCommand->callback([&] { status = exportHald(in, out, level); });

  auto* checkCommand = app.add_subcommand("check", "Is FILE a valid LUT image, and if not, why not");
  checkCommand->add_option("FILE", in, "The image to check")->required();
  checkCommand->callback([&] { status = check(in); });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  if (!status) {
    std::cerr << "lut: " << status.error().message << "\n";
    return 1;
  }
  return 0;
}
