#pragma once
// The .cube text format of 3D LUTs (Adobe / Resolve): optional TITLE "name", LUT_3D_SIZE N
// (2 to 256), optional DOMAIN_MIN / DOMAIN_MAX (three numbers each) or LUT_3D_INPUT_RANGE
// (two numbers), comments from '#' to the end of a line, blank lines, then N^3 rows of three
// numbers, red varying fastest.
#include <string>
#include <string_view>

#include "Cube.h"
#include "foundation/Result.h"

namespace lut {

struct CubeFile {
  std::string title;
  Cube cube;  // as stored, of the file's size
  float domainMin[3] = {0, 0, 0};
  float domainMax[3] = {1, 1, 1};
};

// Parses .cube text; an error names the line and what was expected there.
foundation::Result<CubeFile> parseCubeFile(std::string_view text);

// The table over the domain 0..1 at `size` entries per side: the file's domain mapped onto
// 0..1, then resampled trilinearly.
Cube cubeOverUnitDomain(const CubeFile& file, int size);

// .cube text with TITLE (when not empty), LUT_3D_SIZE, DOMAIN_MIN 0 0 0, DOMAIN_MAX 1 1 1 and
// the rows at 6 decimals.
std::string formatCubeFile(const Cube& cube, const std::string& title);

}  // namespace lut
