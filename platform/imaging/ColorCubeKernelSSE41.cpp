// The kernel with 128-bit vectors: one pixel per step, its four channels in 16-bit lanes.
#include "imaging/ColorCubeKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include "imaging/ColorCubeSSE.h"

namespace imaging {

__attribute__((target("sse4.1"))) void colorCubeApplySSE41(const ColorCubeKernel& kernel, const std::uint8_t* in,
                                                           std::uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) colorcube::mapPixel(kernel, in + 4 * i, out + 4 * i);
}

}  // namespace imaging

#else

namespace imaging {
void colorCubeApplySSE41(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  colorCubeApplyPortable(kernel, in, out, count);
}
}  // namespace imaging

#endif
