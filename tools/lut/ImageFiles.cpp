#include "ImageFiles.h"

#include <algorithm>
#include <cstring>
#include <vips/vips8>

#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"

namespace lut {

using foundation::Error;

foundation::Result<imaging::Image> readImage(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return Error{file.string() + ": no such file"};
  return imaging::decodeImageFile(file);
}

foundation::Result<imaging::Image> readThumbnail(const std::filesystem::path& file, int width) {
  if (!std::filesystem::exists(file)) return Error{file.string() + ": no such file"};
  if (auto started = imaging::checkStarted(); !started) return started.error();
  try {
    vips::VImage image = vips::VImage::thumbnail(file.c_str(), width, vips::VImage::option()->set("height", 100000));
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.bands() == 1 || image.bands() == 3) image = image.bandjoin(255);
    if (image.bands() == 2) image = image[0].bandjoin(image[0]).bandjoin(image[0]).bandjoin(image[1]);
    image = image.premultiply().cast(VIPS_FORMAT_UCHAR);
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    auto pixels = std::make_shared<imaging::PixelBuffer>(image.width(), image.height());
    std::memcpy(pixels->bytes.data(), memory, std::min(size, pixels->bytes.size()));
    g_free(memory);
    return imaging::UIImage::withPixels(pixels);
  } catch (const vips::VError& error) {
    return Error{file.string() + ": cannot decode: " + error.what()};
  }
}

foundation::Status checkOutputName(const std::filesystem::path& file, bool lut) {
  const auto format = imaging::imageFormatForFile(file);
  if (!format) {
    return Error{file.string() + ": cannot tell the format from the name; use .png, .jpg, .tif or .webp"};
  }
  if (lut && *format == imaging::ImageFormat::jpeg) {
    return Error{file.string() + ": JPEG would change a LUT image's colours; use .png, .tif or .webp"};
  }
  return foundation::okStatus();
}

foundation::Status writeImage(const std::filesystem::path& file, const imaging::Image& image,
                              const WriteOptions& options) {
  if (auto refused = checkOutputName(file, options.lut); !refused) return refused;
  const imaging::ImageFormat format = *imaging::imageFormatForFile(file);
  imaging::EncodeOptions encode;
  encode.quality = options.quality;
  encode.lossless = options.lut;
  encode.metadata = options.metadata;
  auto encoded = imaging::encodeImage(*image, format, encode);
  if (!encoded) return Error{file.string() + ": " + encoded.error().message};
  return foundation::writeFileAtomically(file, *encoded);
}

}  // namespace lut
