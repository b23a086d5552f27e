// Reading the metadata blocks of an image file from its header.
#include "imaging/Codecs.h"
#include "imaging/Start.h"
#include "imaging/VipsSupport.h"

namespace imaging {

using detail::takeVipsError;
using detail::VipsImagePtr;
using foundation::Error;

namespace {

std::vector<std::uint8_t> blob(VipsImage* image, const char* name) {
  if (vips_image_get_typeof(image, name) == 0) return {};
  const void* data = nullptr;
  std::size_t length = 0;
  if (vips_image_get_blob(image, name, &data, &length) != 0 || !data) return {};
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return {begin, begin + length};
}

}  // namespace

foundation::Result<ImageMetadata> readImageMetadata(const std::filesystem::path& file) {
  if (auto started = checkStarted(); !started)
    return Error{file.string() + ": cannot read its metadata: " + started.error().message};
  // Opening reads the header only; pixels are decoded on demand, and none is asked for here.
  VipsImagePtr image = detail::openImageFile(file);
  if (!image) return Error{file.string() + ": cannot read its metadata: " + takeVipsError()};
  return ImageMetadata{blob(image.get(), VIPS_META_EXIF_NAME), blob(image.get(), VIPS_META_XMP_NAME)};
}

}  // namespace imaging
