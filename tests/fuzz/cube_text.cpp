// .cube text as a user hands it to the lut tool: parsed, mapped onto the unit domain, and the
// table written back reads again as the same size.
#include "CubeFile.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = lut::parseCubeFile(fuzz::text(data, size));
  if (!parsed) return 0;
  fuzz::require(parsed->cube.size >= 2 && parsed->cube.size <= 256, "a cube of a size outside 2..256 was accepted");
  lut::Cube unit = lut::cubeOverUnitDomain(*parsed, 9);
  auto again = lut::parseCubeFile(lut::formatCubeFile(unit, parsed->title));
  fuzz::require(again && again->cube.size == 9, "a written cube does not read back");
  return 0;
}
