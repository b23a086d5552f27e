#pragma once
// The direct PNG encoder (internal): libpng from 8-bit samples, without libvips. No metadata;
// no interlace and no row filter, as libvips' saver writes by default.
#include <cstdint>
#include <vector>

#include "foundation/Result.h"

namespace imaging::detail {

// width x height pixels of `bands` (3: RGB, 4: straight RGBA) samples at zlib `compression`
// 0..9; an Error with libpng's reason.
foundation::Result<std::vector<std::uint8_t>> encodePngSamples(const std::uint8_t* samples, int width, int height,
                                                               int bands, int compression);

}  // namespace imaging::detail
