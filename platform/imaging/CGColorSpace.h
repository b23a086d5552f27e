#pragma once
// CGColorSpace: the colour space of a bitmap. Only device RGB exists here: pixels are taken as
// they are, with no conversion.
#include <memory>

#include "foundation/Export.h"

namespace imaging {

struct CGColorSpace {
  enum class Model { deviceRGB };
  Model model = Model::deviceRGB;
};

using CGColorSpaceRef = std::shared_ptr<const CGColorSpace>;

VELORA_EXPORT CGColorSpaceRef CGColorSpaceCreateDeviceRGB();

}  // namespace imaging
