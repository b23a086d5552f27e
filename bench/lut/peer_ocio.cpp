/*
 * Runs the shared cube through OpenColorIO: the constructor copies the table into a 3D LUT
 * transform and prepares an 8-bit processor once, and apply() uses it on each call.
 */
#include "peer_ocio.h"

#include <OpenColorIO/OpenColorIO.h>

namespace OCIO = OCIO_NAMESPACE;

namespace lutbench {

struct OcioPeer::State {
  OCIO::ConstCPUProcessorRcPtr processor;
};

OcioPeer::OcioPeer(const std::vector<float>& cube, int dimension) : state_(std::make_unique<State>()) {
  auto transform = OCIO::Lut3DTransform::Create(static_cast<unsigned long>(dimension));
  transform->setInterpolation(OCIO::INTERP_LINEAR);
  const auto n = static_cast<unsigned long>(dimension);
  for (unsigned long b = 0; b < n; ++b) {
    for (unsigned long g = 0; g < n; ++g) {
      for (unsigned long r = 0; r < n; ++r) {
        // Red varies fastest, with 4 floats per entry: at size 64, r = 1, g = 2, b = 0 starts at
        // float 516.
        const float* entry = cube.data() + 4 * (b * n * n + g * n + r);
        transform->setValue(r, g, b, entry[0], entry[1], entry[2]);
      }
    }
  }
  auto config = OCIO::Config::CreateRaw();
  auto processor = config->getProcessor(transform);
  state_->processor =
      processor->getOptimizedCPUProcessor(OCIO::BIT_DEPTH_UINT8, OCIO::BIT_DEPTH_UINT8, OCIO::OPTIMIZATION_DEFAULT);
}

// Defined here because State must be complete where unique_ptr deletes it.
OcioPeer::~OcioPeer() = default;

void OcioPeer::apply(const std::uint8_t* in, std::uint8_t* out, int width, int height) const {
  // The cast only satisfies the descriptor's non-const pointer. Rows must be packed, with no
  // padding.
  const OCIO::PackedImageDesc source(const_cast<std::uint8_t*>(in), width, height, 4, OCIO::BIT_DEPTH_UINT8, 1, 4,
                                     static_cast<std::ptrdiff_t>(width) * 4);
  OCIO::PackedImageDesc target(out, width, height, 4, OCIO::BIT_DEPTH_UINT8, 1, 4,
                               static_cast<std::ptrdiff_t>(width) * 4);
  state_->processor->apply(source, target);
}

}  // namespace lutbench
