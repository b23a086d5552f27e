// Encoding through libvips: 8-bit samples wrapped as a libvips memory image, the metadata blocks
// attached, saved to a buffer in the format's own saver.
#include "VipsSupport.h"

namespace imaging::vipscodecs {

using foundation::Error;
using foundation::Result;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Attaches the metadata blocks, with the orientation reset: the pixels are as shown.
void attach(VipsImage* image, const ImageMetadata* metadata) {
  // Without metadata the image is left untouched, the orientation field included.
  if (!metadata) return;
  if (!metadata->exif.empty()) {
    vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, metadata->exif.data(), metadata->exif.size());
  }
  if (!metadata->xmp.empty()) {
    vips_image_set_blob_copy(image, VIPS_META_XMP_NAME, metadata->xmp.data(), metadata->xmp.size());
  }
  // 1 means upright. An older value kept from the source would make a viewer turn the pixels a
  // second time.
  vips_image_set_int(image, VIPS_META_ORIENTATION, 1);
}

// Gives libvips' status. On 0, `buffer` holds memory that the caller must release with g_free;
// otherwise the reason waits in libvips' error buffer, where save() collects it.
int saveToBuffer(ImageFormat format, VipsImage* in, void** buffer, std::size_t* length,
                 const detail::SaveSettings& settings) {
  switch (format) {
    case ImageFormat::png:
      // The plain form strips metadata, so blocks set by attach() do not reach the file, and it
      // writes rows unfiltered and not interlaced.
      if (settings.plainPng) {
        return vips_pngsave_buffer(in, buffer, length, "compression", settings.pngCompression, "interlace", FALSE,
                                   "filter", VIPS_FOREIGN_PNG_FILTER_NONE, "strip", TRUE, nullptr);
      }
      return vips_pngsave_buffer(in, buffer, length, "compression", settings.pngCompression, nullptr);
    case ImageFormat::tiff:
      // Deflate is lossless, so the quality setting plays no part here.
      return vips_tiffsave_buffer(in, buffer, length, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, nullptr);
    case ImageFormat::webp:
      return vips_webpsave_buffer(in, buffer, length, "Q", settings.quality, "lossless",
                                  settings.lossless ? TRUE : FALSE, nullptr);
    case ImageFormat::jpeg:
      return vips_jpegsave_buffer(in, buffer, length, "Q", settings.quality, nullptr);
  }
  // Recorded so that takeVipsError() reports this text instead of its fallback.
  vips_error("imaging", "unknown format");
  return -1;
}

}  // namespace

Result<Bytes> save(ImageFormat format, const std::uint8_t* samples, int width, int height, int bands,
                   const detail::SaveSettings& settings, const ImageMetadata* metadata) {
  const std::string failure = std::string("cannot encode ") + formatName(format) + ": ";
  // The cast comes first so the whole product is computed in size_t: 40000 x 30000 with 4 bands is
  // 4,800,000,000 bytes, beyond a 32-bit int.
  const std::size_t length = static_cast<std::size_t>(width) * height * bands;
  // libvips does not copy the samples: they must stay valid and unchanged until the saver has run,
  // with rows packed without padding.
  auto image =
      VipsImagePtr::adopt(vips_image_new_from_memory(samples, length, width, height, bands, VIPS_FORMAT_UCHAR));
  if (!image) return Error{failure + takeVipsError()};
  // Bare memory says nothing about colour, so the interpretation is stated here.
  image->Type = VIPS_INTERPRETATION_sRGB;
  attach(image.get(), metadata);
  void* buffer = nullptr;
  std::size_t size = 0;
  if (saveToBuffer(format, image.get(), &buffer, &size, settings) != 0) return Error{failure + takeVipsError()};
  const auto* begin = static_cast<const std::uint8_t*>(buffer);
  // A vector cannot adopt memory from GLib's allocator, so the bytes are copied before the buffer
  // is freed.
  Bytes out(begin, begin + size);
  g_free(buffer);
  return out;
}

}  // namespace imaging::vipscodecs
