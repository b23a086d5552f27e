#include "imaging/ProfileTransform.h"

#include <lcms2.h>

namespace imaging::detail {

std::unique_ptr<ProfileTransform> ProfileTransform::toSRGB(std::span<const std::uint8_t> icc) {
  cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (!source) return nullptr;
  cmsHTRANSFORM transform = nullptr;
  if (cmsGetColorSpace(source) == cmsSigRgbData) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // No cache: the one-pixel cache of a transform is not safe to share between threads. The
    // fourth byte is an extra channel that the transform leaves alone: in place, alpha stays.
    transform =
        cmsCreateTransform(source, TYPE_RGBA_8, srgb, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsCloseProfile(srgb);
  }
  cmsCloseProfile(source);
  if (!transform) return nullptr;
  return std::unique_ptr<ProfileTransform>(new ProfileTransform(transform));
}

ProfileTransform::~ProfileTransform() { cmsDeleteTransform(transform_); }

void ProfileTransform::apply(std::uint8_t* pixels, std::size_t count) const {
  cmsDoTransform(transform_, pixels, pixels, static_cast<cmsUInt32Number>(count));
}

}  // namespace imaging::detail
