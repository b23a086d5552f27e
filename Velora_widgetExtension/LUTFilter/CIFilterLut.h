#pragma once
// CIFilterLut: re-colours photos with the app's "film" looks and owns the catalogue of looks.
// A look is a LUT image in the main bundle (64 tiles of 64 x 64 pixels); each call of
// metodoFiltroSemplice loads it anew, builds a 64^3 colour cube and filters the photo with the
// platform's "CIColorCube" filter through the one shared rendering context.
//
// One process-wide instance, reached through shared() (a shared pointer, so it can travel
// through the object runtime as an object). Every operation may be called from any thread at
// the same time: the instance keeps no mutable state between calls. No operation throws; a
// failing step logs and returns the documented fallback.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "imaging/Image.h"

namespace imaging {
class CIContext;
class CIFilter;
}  // namespace imaging

class CIFilterLut : public foundation::Object {
 public:
  // The one instance, made on first use (safe against concurrent first use); lives as long as
  // the process.
  static const std::shared_ptr<CIFilterLut>& shared();

  // init: a fresh instance with its own rendering context. Callers normally use shared().
  CIFilterLut();

  // Renders every filter output; one context serves all calls, from any thread.
  const std::shared_ptr<imaging::CIContext> context;
  // Kept for the published shape of the class; nothing reads or changes it.
  const imaging::Image imageToreturn;

  // The photo re-coloured with the look `filterName` at its own size, or the empty image when
  // the look cannot be applied (empty photo, LUT image of the wrong size, render failure).
  // A name the bundle does not hold uses the look of "film2.png".
  imaging::Image metodoFiltroSemplice(const std::string& filterName, const imaging::Image& imageToFilter) const;

  // A "CIColorCube" filter configured with the cube of the LUT image `name` (dimension 64),
  // or null when the LUT image is missing (film2.png included) or not 64 tiles of 64 x 64.
  std::shared_ptr<imaging::CIFilter> metodoColorCubeFromLUT(const std::string& name) const;

  // The image's pixels drawn into a bitmap context of bitmap info 8193: 4 bytes per pixel in
  // memory order alpha, blue, green, red (premultiplied), first row = top row. Empty for the
  // empty image.
  imaging::PixelBytes metodoPixelDataFromImage(const imaging::Image& image) const;

  // The 70 catalogue entries (film0.png .. film53.png, the eight favourite looks three times)
  // in a uniformly random order drawn from foundation::Random::shared().
  std::vector<std::string> metodoShuffledFilterNames() const;
  // One catalogue entry drawn at random: a favourite look with probability 3/70, every other
  // with 1/70.
  std::string metodoRandomFilterName() const;

  std::string className() const override { return "CIFilterLut"; }
};
