#include "photos/Decode.h"

#include <cstring>
#include <vips/vips8>

#include "imaging/Start.h"

namespace photos {

using foundation::Error;
using foundation::Result;

namespace {

imaging::Image toImage(vips::VImage picture) {
  if (picture.interpretation() != VIPS_INTERPRETATION_sRGB || picture.format() != VIPS_FORMAT_UCHAR)
    picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
  if (picture.bands() == 1) picture = picture.bandjoin({picture, picture});
  if (picture.bands() == 2) picture = picture[0].bandjoin({picture[0], picture[0], picture[1]});
  if (picture.bands() == 3)
    picture = picture.bandjoin_const({255});
  else if (picture.bands() > 4)
    picture = picture.extract_band(0, vips::VImage::option()->set("n", 4));
  if (picture.has_alpha()) picture = picture.premultiply();
  if (picture.format() != VIPS_FORMAT_UCHAR) picture = picture.cast(VIPS_FORMAT_UCHAR);

  auto pixels = std::make_shared<imaging::PixelBuffer>(picture.width(), picture.height());
  std::size_t size = 0;
  void* memory = picture.write_to_memory(&size);
  if (memory && size == pixels->bytes.size()) std::memcpy(pixels->bytes.data(), memory, size);
  g_free(memory);
  if (size != pixels->bytes.size()) return nullptr;
  return imaging::UIImage::withPixels(std::move(pixels));
}

// Runs `attempt` once the image library is started; its Error otherwise.
template <class Attempt>
auto whenStarted(Attempt attempt) -> decltype(attempt()) {
  if (auto started = imaging::checkStarted(); !started) return started.error();
  return attempt();
}

Result<imaging::Image> decodeFittedOnce(const std::string& file, int width, int height) {
  try {
    vips::VImage picture;
    if (width <= 0 || height <= 0) {
      // Random access: turning a picture upright reads it out of order.
      picture = vips::VImage::new_from_file(file.c_str(), vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR))
                    .autorot();
    } else {
      picture = vips::VImage::thumbnail(file.c_str(), width,
                                        vips::VImage::option()
                                            ->set("height", height)
                                            ->set("size", VIPS_SIZE_DOWN)
                                            ->set("fail_on", VIPS_FAIL_ON_ERROR));
    }
    auto image = toImage(picture);
    if (!image || image->isEmpty()) return Error{"cannot decode " + file};
    return image;
  } catch (const vips::VError& error) {
    vips_error_clear();
    return Error{"cannot decode " + file + ": " + error.what()};
  }
}

Result<EncodedDerivative> makeDerivativeOnce(std::span<const std::uint8_t> bytes, int longSide) {
  VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
  try {
    vips::VImage thumbnail = vips::VImage::thumbnail_buffer(blob, longSide,
                                                            vips::VImage::option()
                                                                ->set("height", longSide)
                                                                ->set("size", VIPS_SIZE_DOWN)
                                                                ->set("fail_on", VIPS_FAIL_ON_ERROR));
    if (thumbnail.has_alpha()) thumbnail = thumbnail.flatten(vips::VImage::option()->set("background", 255));
    VipsBlob* jpeg = thumbnail.jpegsave_buffer(vips::VImage::option()
                                                   ->set("Q", 85)
                                                   ->set("strip", true)
                                                   ->set("interlace", false)
                                                   ->set("optimize_coding", false));
    EncodedDerivative derivative;
    derivative.width = thumbnail.width();
    derivative.height = thumbnail.height();
    std::size_t size = 0;
    const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(jpeg, &size));
    derivative.jpeg.assign(data, data + size);
    vips_area_unref(VIPS_AREA(jpeg));
    vips_area_unref(VIPS_AREA(blob));
    return derivative;
  } catch (const vips::VError& error) {
    vips_area_unref(VIPS_AREA(blob));
    vips_error_clear();
    return Error{std::string("cannot decode the picture: ") + error.what()};
  }
}

Result<PictureHeader> readPictureHeaderOnce(std::span<const std::uint8_t> bytes) {
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) {
    vips_error_clear();
    return Error{std::string(kNotAPicture)};
  }
  try {
    vips::VImage picture = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    PictureHeader header;
    header.loader = loader;
    bool swap = vips_image_get_orientation_swap(picture.get_image());
    header.width = swap ? picture.height() : picture.width();
    header.height = swap ? picture.width() : picture.height();
    return header;
  } catch (const vips::VError& error) {
    vips_error_clear();
    return Error{std::string("unreadable picture header: ") + error.what()};
  }
}

}  // namespace

Result<imaging::Image> decodeFitted(const std::string& file, int width, int height) {
  return whenStarted([&] { return decodeFittedOnce(file, width, height); });
}

Result<EncodedDerivative> makeDerivative(std::span<const std::uint8_t> bytes, int longSide) {
  return whenStarted([&] { return makeDerivativeOnce(bytes, longSide); });
}

Result<PictureHeader> readPictureHeader(std::span<const std::uint8_t> bytes) {
  return whenStarted([&] { return readPictureHeaderOnce(bytes); });
}

}  // namespace photos
