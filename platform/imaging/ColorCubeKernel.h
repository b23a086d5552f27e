#pragma once
// ColorCubeKernel: the colour cube applied to premultiplied RGBA8 pixels with trilinear
// interpolation: each pixel is un-premultiplied, its colour mapped through the cube,
// premultiplied again; alpha is kept as it is, and the cube's own alpha is not used.
//
// The float cube (dimension n, red fastest, four floats per entry) is turned once into a
// compact table of 16-bit fixed-point entries (code value * 128, entries clamped to 0..1)
// padded so that the corner loads of the last entries stay inside it. The table is immutable:
// apply() may run on many threads at once. apply() allocates nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/Export.h"

namespace imaging {

// Instruction-set forms of the kernel; all give the same bytes.
enum class ColorCubePath { portable, sse41, avx2 };

class VELORA_EXPORT ColorCubeKernel {
 public:
  static constexpr int kMinDimension = 2;
  static constexpr int kMaxDimension = 64;

  // The kernel for `cube` (dimension^3 entries of 4 floats); null when the dimension is
  // outside 2..64 or `cube` is null.
  static std::shared_ptr<const ColorCubeKernel> make(const float* cube, int dimension);
  // The same with the table filled by a chosen form (every form gives the same table); a form
  // the processor lacks falls back to portable.
  static std::shared_ptr<const ColorCubeKernel> make(const float* cube, int dimension, ColorCubePath path);

  ~ColorCubeKernel();
  ColorCubeKernel(const ColorCubeKernel&) = delete;
  ColorCubeKernel& operator=(const ColorCubeKernel&) = delete;

  int dimension() const { return dimension_; }

  // Maps `count` pixels from `in` to `out` (premultiplied RGBA8; in may equal out) with the
  // fastest form this processor runs.
  void apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;
  // The same with a chosen form; a form the processor lacks falls back to portable.
  void apply(const std::uint8_t* in, std::uint8_t* out, std::size_t count, ColorCubePath path) const;

  // Maps `count` pixels as apply() does, but interpolates inside the one tetrahedron of the
  // colour's cell that holds it (four entries on the cell's path from its lowest to its highest
  // corner) instead of over all eight corners. Keeps neutral greys on the cube's grey axis
  // where trilinear blends them with off-axis entries. A plain loop, for tools: the filter's
  // path is apply().
  void applyTetrahedral(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

  // The fastest form this processor runs.
  static ColorCubePath bestPath();
  static bool supported(ColorCubePath path);

  // What the per-instruction-set loops read. Public for them; not for callers.
  const std::int16_t* table() const { return table_; }
  // For an opaque channel value c on axis 0 (red), 1 (green) or 2 (blue): the index of its lower
  // entry times the axis stride, and its Q15 fraction repeated in eight 16-bit lanes.
  const std::uint32_t* opaqueOffset(int axis) const { return opaqueOffset_[axis]; }
  const std::int16_t* opaqueFraction(int axis, unsigned c) const { return opaqueFraction_[axis][c]; }
  // Q31 of (n-1)/a for a = 0..255 (0 for a = 0): position in Q15 = (c * reciprocal[a]) >> 16.
  const std::uint64_t* reciprocal() const { return reciprocal_; }
  // Q15 of a/255, to premultiply a Q7 colour again (opaque pixels skip this step).
  const std::uint16_t* premultiply() const { return premultiply_; }
  std::uint32_t maxPosition() const { return maxPosition_; }

  explicit ColorCubeKernel(int dimension);  // use make()

 private:
  int dimension_;
  std::uint32_t maxPosition_;
  std::int16_t* table_ = nullptr;  // owned; (n^3 + n^2 + n + 2) entries of 4 lanes, aligned
  std::uint32_t opaqueOffset_[3][256];
  alignas(16) std::int16_t opaqueFraction_[3][256][8];
  std::uint64_t reciprocal_[256];
  std::uint16_t premultiply_[256];
};

// The loops behind apply(), one per instruction set (each file compiled for its own target).
void colorCubeApplyPortable(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count);
void colorCubeApplySSE41(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count);
void colorCubeApplyAVX2(const ColorCubeKernel& kernel, const std::uint8_t* in, std::uint8_t* out, std::size_t count);

}  // namespace imaging
