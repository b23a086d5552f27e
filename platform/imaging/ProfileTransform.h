#pragma once
// Pixels from an embedded colour profile to sRGB with lcms2 (internal), for pictures converted a
// band of rows at a time. Relative colorimetric, as the whole-picture decoders' libvips
// transform; the two agree within a code value or two. apply() may run on several threads at
// once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace imaging::detail {

class ProfileTransform {
 public:
  // The transform from the RGB profile `icc` to sRGB; null when lcms2 cannot read the profile or
  // it is not an RGB one.
  static std::unique_ptr<ProfileTransform> toSRGB(std::span<const std::uint8_t> icc);
  ~ProfileTransform();
  ProfileTransform(const ProfileTransform&) = delete;
  ProfileTransform& operator=(const ProfileTransform&) = delete;

  // Converts `count` opaque RGBA8 pixels in place; alpha is kept.
  void apply(std::uint8_t* pixels, std::size_t count) const;

 private:
  explicit ProfileTransform(void* transform) : transform_(transform) {}
  void* transform_;  // owned lcms2 transform
};

}  // namespace imaging::detail
