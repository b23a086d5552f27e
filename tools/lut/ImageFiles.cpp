/*
 * Wraps the imaging codecs for files on disk and puts the file's name into the errors made here.
 * The readers test that the file exists before they hand over to the codec. writeImage checks the
 * name, encodes in memory and only then writes, so a refused name or a failed encoding leaves an
 * existing file as it was.
 */
#include "ImageFiles.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"

namespace lut {

using foundation::Error;

foundation::Result<imaging::ImageHeader> readImageHeader(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return Error{file.string() + ": no such file"};
  return imaging::readImageHeader(file);
}

foundation::Result<imaging::Image> readImage(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return Error{file.string() + ": no such file"};
  return imaging::decodeImageFile(file);
}

foundation::Result<imaging::Image> readThumbnail(const std::filesystem::path& file, int width) {
  if (!std::filesystem::exists(file)) return Error{file.string() + ": no such file"};
  // As wide as asked, however tall that makes it.
  return imaging::decodeImageFile(file, {.fitWidth = width, .fitHeight = std::numeric_limits<int>::max()});
}

foundation::Status checkOutputName(const std::filesystem::path& file, bool lut) {
  const auto format = imaging::imageFormatForFile(file);
  if (!format) {
    return Error{file.string() + ": cannot tell the format from the name; use .png, .jpg, .tif or .webp"};
  }
  // WebP can pass for a LUT image because writeImage asks for lossless encoding whenever
  // options.lut is set.
  if (lut && *format == imaging::ImageFormat::jpeg) {
    return Error{file.string() + ": JPEG would change a LUT image's colours; use .png, .tif or .webp"};
  }
  return foundation::okStatus();
}

foundation::Status writeImage(const std::filesystem::path& file, const imaging::Image& image,
                              const WriteOptions& options) {
  // The Status is true on success, so the negation picks out the refusal.
  if (auto refused = checkOutputName(file, options.lut); !refused) return refused;
  // The optional holds a value here: checkOutputName has just succeeded for this name, which it
  // does only when a format was found.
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
