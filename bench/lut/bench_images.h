#pragma once
// What every benchmark of the folder works on: one look as a LUT image and as its float cube,
// and real photos at the measured sizes.
#include <filesystem>
#include <vector>

#include "imaging/Image.h"

namespace lutbench {

// A look with curves and channel mixing, as a 512 x 512 LUT image (opaque).
imaging::Image lookLut();
// Its 64^3 float cube (red fastest, 4 floats per entry), as the look call builds it.
const std::vector<float>& lookCube();

// A real photograph scaled and cropped to width x height (premultiplied RGBA8, opaque).
imaging::Image photo(int width, int height);

// Where the benchmark writes its scratch files (the .cube for ffmpeg, LUT PNGs); removed with
// its files when the process ends normally.
std::filesystem::path scratchDirectory();

}  // namespace lutbench
