#pragma once
// Applying a look to a photo the way the widgets do: the LUT image's 64^3 cube through the
// platform's "CIColorCube" filter and a rendering context.
#include <filesystem>
#include <string>

#include "foundation/Result.h"
#include "imaging/Image.h"

namespace lut {

// The LUT image for LOOK: a file path when LOOK names an existing file or holds a '/', else a
// name in `bundle` ("film7.png"; ".png" is added when LOOK has no extension). Errors say which
// file was looked for and why it is not a usable LUT image.
foundation::Result<imaging::Image> loadLook(const std::string& look, const std::filesystem::path& bundle);

// `photo` with the LUT image's look; an error for a photo without pixels or an invalid LUT.
foundation::Result<imaging::Image> applyLook(const imaging::Image& lutImage, const imaging::Image& photo);

}  // namespace lut
