#pragma once
// Colour profiles for tests, made by lcms2 from their published primaries, and the reference
// conversion of a colour to sRGB computed by lcms2 directly.
#include <lcms2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace colour {

using Bytes = std::vector<std::uint8_t>;

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

inline Profile rgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return profile;
}

// Adobe RGB (1998), as cameras tag their pictures.
inline Bytes adobeRgb() {
  Profile profile = rgbProfile({0.3127, 0.3290, 1}, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 2.2);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile.get(), nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
  return bytes;
}

// ProPhoto RGB (ROMM), as raw converters write.
inline Bytes proPhoto() {
  Profile profile =
      rgbProfile({0.3457, 0.3585, 1}, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, 1.8);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile.get(), nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
  return bytes;
}

// `samples` (3 bands RGB, or 4 bands CMYK) in the profile `icc`, converted to sRGB by lcms2.
inline std::array<int, 3> referenceSRGB(const Bytes& icc, std::array<std::uint8_t, 4> samples, int bands) {
  Profile source(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  Profile srgb(cmsCreate_sRGBProfile());
  cmsHTRANSFORM transform = cmsCreateTransform(source.get(), bands == 4 ? TYPE_CMYK_8 : TYPE_RGB_8, srgb.get(),
                                               TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  std::uint8_t out[3] = {};
  cmsDoTransform(transform, samples.data(), out, 1);
  cmsDeleteTransform(transform);
  return {out[0], out[1], out[2]};
}

}  // namespace colour
