/*
 * Writes colour tables as tiled images and reads them back. renderLut() and readLut() use the same
 * mapping from blue index to tile, so a change to one must be made in the other; renderLookLut()
 * supplies the colours by running a look's transforms on each grid point.
 */
#include "LutImage.h"

#include <cmath>

namespace assets {

std::optional<std::string> lutLayoutProblem(int width, int height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // Zero is a multiple of 64, so it needs its own test.
  if (width <= 0 || height <= 0 || width % kCubeSide != 0 || height % kCubeSide != 0) {
    return size + " is not made of 64 x 64 tiles";
  }
  // 512 x 512 gives 8 * 8 = 64 tiles and passes; 256 x 256 gives only 16.
  const int tiles = (width / kCubeSide) * (height / kCubeSide);
  if (tiles != kCubeSide) return size + " holds " + std::to_string(tiles) + " tiles instead of 64";
  return std::nullopt;
}

imaging::Image renderLut(const std::function<CubeEntry(int r, int g, int b)>& colour, int tilesAcross) {
  const int tilesDown = kCubeSide / tilesAcross;
  auto pixels = std::make_shared<imaging::PixelBuffer>(tilesAcross * kCubeSide, tilesDown * kCubeSide);
  for (int b = 0; b < kCubeSide; ++b) {
    // With 8 tiles across, blue 10 is column 2 of row 1: left 128, top 64.
    const int left = (b % tilesAcross) * kCubeSide, top = (b / tilesAcross) * kCubeSide;
    for (int g = 0; g < kCubeSide; ++g) {
      std::uint8_t* p = pixels->row(top + g) + left * 4;
      for (int r = 0; r < kCubeSide; ++r, p += 4) {
        const CubeEntry c = colour(r, g, b);
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        p[3] = 255;
      }
    }
  }
  return imaging::UIImage::withPixels(std::move(pixels));
}

imaging::Image renderLookLut(const std::vector<ColorTransform>& transforms, int tilesAcross) {
  return renderLut(
      [&](int r, int g, int b) {
        // Dividing by 63, the last index, makes the ends exactly 0 and 1. Results stay in 0..1, so
        // the rounded values fit a byte.
        const RGB out = applyTransforms(transforms, {r / 63.0, g / 63.0, b / 63.0});
        return CubeEntry{static_cast<std::uint8_t>(std::lround(out[0] * 255)),
                         static_cast<std::uint8_t>(std::lround(out[1] * 255)),
                         static_cast<std::uint8_t>(std::lround(out[2] * 255))};
      },
      tilesAcross);
}

foundation::Result<std::vector<CubeEntry>> readLut(const imaging::UIImage& image) {
  // Passing this check guarantees 64 full tiles, which keeps the pixel reads below inside the
  // image.
  if (auto problem = lutLayoutProblem(image.pixelWidth(), image.pixelHeight())) return foundation::Error{*problem};
  const imaging::PixelBuffer& pixels = *image.pixels();
  const int tilesAcross = pixels.width / kCubeSide;
  std::vector<CubeEntry> table(kCubeSide * kCubeSide * kCubeSide);
  for (int b = 0; b < kCubeSide; ++b) {
    const int left = (b % tilesAcross) * kCubeSide, top = (b / tilesAcross) * kCubeSide;
    for (int g = 0; g < kCubeSide; ++g) {
      const std::uint8_t* p = pixels.row(top + g) + left * 4;
      // Red runs fastest: (r 1, g 2, b 3) is entry (3 * 64 + 2) * 64 + 1 = 12417.
      for (int r = 0; r < kCubeSide; ++r, p += 4) table[(b * kCubeSide + g) * kCubeSide + r] = {p[0], p[1], p[2]};
    }
  }
  return table;
}

}  // namespace assets
