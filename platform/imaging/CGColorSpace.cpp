/*
 * Hands every caller the same immutable device RGB object, made on first use.
 */
#include "imaging/CGColorSpace.h"

namespace imaging {

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
  static const CGColorSpaceRef deviceRGB = std::make_shared<const CGColorSpace>();
  return deviceRGB;
}

}  // namespace imaging
