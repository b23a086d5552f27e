#include "ImageFiles.h"

#include <algorithm>
#include <cctype>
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

foundation::Status writeImage(const std::filesystem::path& file, const imaging::Image& image) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  auto encoded =
      extension == ".jpg" || extension == ".jpeg" ? imaging::encodeJPEG(*image, 0.85) : imaging::encodePNG(*image, 6);
  if (!encoded) return Error{file.string() + ": " + encoded.error().message};
  return foundation::writeFileAtomically(file, *encoded);
}

}  // namespace lut
