#pragma once
// Fixtures for the LUT tests: LUT images and photos made in code, a float reference of the
// colour-cube mapping, and a temporary bundle set as the main bundle.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "imaging/Image.h"

namespace lutfix {

using Rgba = std::array<std::uint8_t, 4>;

// The output colour a LUT gives for red index x, green index y, blue index t (0..63).
using LookFunction = std::function<Rgba(int x, int y, int t)>;

// (x, y, t) * 255 / 63, rounded, opaque.
Rgba identityLook(int x, int y, int t);
// A look that visibly changes colours (channels swapped and bent), opaque.
Rgba warmLook(int x, int y, int t);

// A LUT image `tilesAcross` tiles wide (64 / tilesAcross tiles down) of `look`.
imaging::Image makeLut(int tilesAcross, const LookFunction& look);
// An image of arbitrary size whose pixels follow `pixel(x, y)` (premultiplied RGBA).
imaging::Image makeImage(int width, int height, const std::function<Rgba(int x, int y)>& pixel);
// A photo-like image: smooth gradients with noise; `withAlpha` makes some pixels transparent
// or translucent (validly premultiplied).
imaging::Image makePhoto(int width, int height, bool withAlpha, std::uint32_t seed = 7);

// The float mapping every kernel is checked against: un-premultiply, trilinear between cube
// entries (dimension n, red fastest, 4 floats each), clamp, premultiply, round; alpha kept.
Rgba referenceMap(const std::vector<float>& cube, int n, const Rgba& pixel);

// Writes `image` as a PNG file.
void writePng(const std::filesystem::path& file, const imaging::Image& image);

// A temporary bundle directory, set as the main bundle while it lives.
class TempBundle {
 public:
  TempBundle();
  ~TempBundle();
  const std::filesystem::path& path() const { return path_; }
  void addLut(const std::string& name, const imaging::Image& lut) { writePng(path_ / name, lut); }
  void addFile(const std::string& name, const std::string& bytes);

 private:
  std::filesystem::path path_;
  std::shared_ptr<const foundation::Bundle> previous_;
};

// Largest difference between two images' bytes (255 for different sizes).
int maxDifference(const imaging::Image& a, const imaging::Image& b);

}  // namespace lutfix
