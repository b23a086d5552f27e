#pragma once
// CIPixelOperation: a per-pixel colour operation a filter hands to its output image. Applied
// by the rendering context to spans of premultiplied RGBA8 pixels, possibly to different spans
// on several threads at once, so apply() must be safe to call concurrently.
#include <cstddef>
#include <cstdint>

#include "foundation/Export.h"

namespace imaging {

class VELORA_EXPORT CIPixelOperation {
 public:
  virtual ~CIPixelOperation() = default;
  // Maps `count` pixels from `in` to `out` (4 bytes each); in and out may be the same span.
  virtual void apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const = 0;
};

}  // namespace imaging
