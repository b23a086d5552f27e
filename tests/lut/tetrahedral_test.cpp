// Tetrahedral interpolation against ffmpeg's lut3d filter, the reference most LUT users know.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "CubeFile.h"
#include "common/Installed.h"
#include "imaging/Codecs.h"
#include "imaging/ColorCubeKernel.h"

namespace {

namespace fs = std::filesystem;

// A curved cube with a rough surface, so the two interpolations differ visibly inside its cells.
lut::Cube curvedCube(int n) {
  lut::Cube cube = lut::Cube::ofSize(n);
  // Seeding with the size makes each cube the same on every run; the draws follow the loop order,
  // so reordering the loops gives another cube.
  std::mt19937 random(static_cast<std::uint32_t>(n));
  std::uniform_real_distribution<float> roughness(-0.08f, 0.08f);
  // Roughness can push a value past either end, so it's clamped back to 0..1.
  const auto rough = [&](float v) { return std::clamp(v + roughness(random), 0.0f, 1.0f); };
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const float x = static_cast<float>(r) / (n - 1), y = static_cast<float>(g) / (n - 1),
                    z = static_cast<float>(b) / (n - 1);
        float* e = cube.entry(r, g, b);
        e[0] = rough(x * x * (1.0f - 0.5f * z) + 0.5f * z * y);
        e[1] = rough(std::sqrt(y) * 0.7f + 0.3f * x * z);
        e[2] = rough(0.5f + 0.5f * std::sin(6.0f * z + 3.0f * x - 2.0f * y));
      }
    }
  }
  return cube;
}

// The kernel's cube layout: four floats per entry.
std::vector<float> kernelCube(const lut::Cube& cube) {
  // Entries keep the order they have in the cube, so the cube and the kernel must agree on it.
  // Alpha 1 makes each entry opaque.
  std::vector<float> out;
  for (std::size_t i = 0; i < cube.rgb.size(); i += 3)
    out.insert(out.end(), {cube.rgb[i], cube.rgb[i + 1], cube.rgb[i + 2], 1});
  return out;
}

imaging::Image opaquePhoto(int width, int height) {
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  // Every pixel is opaque, so premultiplied and straight colour are the same and the PNG handed to
  // ffmpeg needs no conversion. The fixed seed repeats the photo on each run.
  for (std::size_t i = 0; i < pixels->bytes.size(); i += 4) {
    for (int c = 0; c < 3; ++c) pixels->bytes[i + c] = static_cast<std::uint8_t>(byte(random));
    pixels->bytes[i + 3] = 255;
  }
  // Greys and the corners of the cube too.
  const std::uint8_t fixed[][3] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0}, {0, 255, 255}};
  // Overwrites the colours of the first five pixels and leaves their alpha; the photo needs at
  // least five pixels.
  for (std::size_t i = 0; i < std::size(fixed); ++i) std::copy(fixed[i], fixed[i] + 3, pixels->bytes.begin() + 4 * i);
  return imaging::UIImage::withPixels(pixels);
}

bool haveFfmpeg() { return std::system("ffmpeg -hide_banner -loglevel quiet -version > /dev/null 2>&1") == 0; }

TEST(Tetrahedral, MatchesFfmpegLut3dWithinOneCodeValue) {
  VELORA_REQUIRE_INSTALLED(haveFfmpeg(), "ffmpeg");
  // The process id keeps concurrent runs out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tetrahedral-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const int width = 256, height = 128;
  const imaging::Image photo = opaquePhoto(width, height);
  for (int n : {17, 33}) {
    SCOPED_TRACE("cube size " + std::to_string(n));
    const lut::Cube cube = curvedCube(n);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // ffmpeg opens it.
    std::ofstream(dir / "look.cube") << lut::formatCubeFile(cube, "curved");
    const auto png = imaging::encodePNG(*photo, 1);
    ASSERT_TRUE(png);
    std::ofstream(dir / "in.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    // Passing -y lets the second cube size replace the first one's output without a prompt, and
    // rgba gives four bytes a pixel to line up with the kernel's buffers.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -i '" + (dir / "in.png").string() +
                                "' -vf lut3d=file='" + (dir / "look.cube").string() +
                                "':interp=tetrahedral -pix_fmt rgba '" + (dir / "out.png").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto reference = imaging::decodeImageFile(dir / "out.png");
    ASSERT_TRUE(reference) << reference.error().message;

    const std::vector<float> floats = kernelCube(cube);
    const auto kernel = imaging::ColorCubeKernel::make(floats.data(), n);
    ASSERT_TRUE(kernel);
    std::vector<std::uint8_t> tetrahedral(photo->pixels()->bytes.size()), trilinear(tetrahedral.size());
    kernel->applyTetrahedral(photo->pixels()->bytes.data(), tetrahedral.data(), tetrahedral.size() / 4);
    kernel->apply(photo->pixels()->bytes.data(), trilinear.data(), trilinear.size() / 4);

    const auto& expected = (*reference)->pixels()->bytes;
    // The loop below indexes three buffers by the size of one, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(expected.size(), tetrahedral.size());
    int worst = 0, worstTrilinear = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      worst = std::max(worst, std::abs(int{tetrahedral[i]} - int{expected[i]}));
      worstTrilinear = std::max(worstTrilinear, std::abs(int{trilinear[i]} - int{expected[i]}));
    }
    // One code value leaves room for the two programs rounding differently.
    EXPECT_LE(worst, 1);
    // The cube is curved enough that the other interpolation is told apart.
    EXPECT_GT(worstTrilinear, 2);
  }
  fs::remove_all(dir);
}

TEST(Tetrahedral, TranslucentPixelsAreTheOpaqueResultPremultiplied) {
  const int n = 9;
  const std::vector<float> floats = kernelCube(curvedCube(n));
  const auto kernel = imaging::ColorCubeKernel::make(floats.data(), n);
  ASSERT_TRUE(kernel);
  // Straight colours whose premultiplied form at alpha 255 and at alpha 51 name the same colour
  // exactly (multiples of 5 over alpha 51 = 255 / 5).
  const std::uint8_t opaque[] = {50, 150, 250, 255, 0, 0, 0, 255, 255, 255, 255, 255};
  std::uint8_t translucent[12];
  // Bytes 3, 7 and 11 are alpha and become 51; colours are divided by five, so 50, 150, 250
  // becomes 10, 30, 50 without a remainder.
  for (int i = 0; i < 12; ++i) translucent[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 51 : opaque[i] / 5);
  std::uint8_t opaqueOut[12], translucentOut[12];
  kernel->applyTetrahedral(opaque, opaqueOut, 3);
  kernel->applyTetrahedral(translucent, translucentOut, 3);
  for (int i = 0; i < 12; ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(translucentOut[i], 51);
    } else {
      // Premultiplying by 51/255 scales the opaque result to a fifth: an output of 203 should come
      // out near 40.6, so 40 and 41 both pass within the tolerance of one.
      EXPECT_NEAR(translucentOut[i], opaqueOut[i] / 5.0, 1.0) << "byte " << i;
    }
  }
}

}  // namespace
