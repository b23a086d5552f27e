#pragma once
// OpenColorIO 2's CPU processor over a 3D LUT transform of the same cube, trilinear, packed
// RGBA8 in and out (alpha passed through).
#include <cstdint>
#include <memory>
#include <vector>

namespace lutbench {

class OcioPeer {
 public:
  OcioPeer(const std::vector<float>& cube, int dimension);
  ~OcioPeer();
  void apply(const std::uint8_t* in, std::uint8_t* out, int width, int height) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lutbench
