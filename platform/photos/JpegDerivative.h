#pragma once
// Decoding of the library's own derivatives (baseline JPEGs, orientation applied) on the
// calling thread with libjpeg-turbo: DCT scaling to the nearest size at or above the target,
// then an area-average reduction to the exact fitted size, done as the rows come. A request
// never starts a thread and holds only the result and a few rows of the scaled picture in
// memory. Internal to the library.
#include <string>

#include "foundation/Result.h"
#include "imaging/Image.h"

namespace photos {

// The JPEG in `file` reduced to width x height (an aspect-fit size no larger than the file's
// picture). Fails on a missing, truncated or corrupt file.
foundation::Result<imaging::Image> decodeJpegDerivative(const std::string& file, int width, int height);

}  // namespace photos
