#pragma once
// Applying a look to a photo the way the widgets do: the LUT image's 64^3 cube through the
// platform's "CIColorCube" filter and a rendering context.
#include <filesystem>
#include <string>

#include "foundation/Result.h"
#include "imaging/CIPixelOperation.h"
#include "imaging/Image.h"

namespace lut {

// The file for LOOK: LOOK itself when it names an existing file or holds a '/', else a name in
// `bundle` ("film7.png"; ".png" is added when LOOK has no extension). Errors say which file was
// looked for.
foundation::Result<std::filesystem::path> lookFile(const std::string& look, const std::filesystem::path& bundle);

// The LUT image for LOOK (found as lookFile says); errors say why it is not a usable LUT image.
foundation::Result<imaging::Image> loadLook(const std::string& look, const std::filesystem::path& bundle);

// How colours between the cube's entries are found: trilinear over the cell's eight corners
// (the widgets' filter), or tetrahedral over the four corners of the tetrahedron that holds the
// colour (greys stay on the grey axis).
enum class Interpolation { trilinear, tetrahedral };

// `photo` with the LUT image's look; an error for a photo without pixels or an invalid LUT.
foundation::Result<imaging::Image> applyLook(const imaging::Image& lutImage, const imaging::Image& photo,
                                             Interpolation interpolation = Interpolation::trilinear);

// The look as a per-pixel operation, for pictures that are streamed instead of held whole:
// the same colours applyLook gives, pixel for pixel. An error for an invalid LUT.
foundation::Result<std::shared_ptr<const imaging::CIPixelOperation>> lookOperation(
    const imaging::Image& lutImage, Interpolation interpolation = Interpolation::trilinear);

}  // namespace lut
