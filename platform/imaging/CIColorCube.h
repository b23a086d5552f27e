#pragma once
// CIColorCube: the colour-cube filter (see CIFilter.h for its keys). Its output applies a
// ColorCubeKernel built from the cube data when outputImage() is asked for; the kernel keeps
// the data object alive no longer than the output image needs it.
#include "foundation/Export.h"
#include "imaging/CIFilter.h"

namespace imaging {

class VELORA_EXPORT CIColorCube : public CIFilter {
 public:
  CIColorCube() : CIFilter("CIColorCube") {}
  CIImageRef outputImage() const override;
};

}  // namespace imaging
