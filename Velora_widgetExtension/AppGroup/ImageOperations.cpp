// The image-to-text conversion and the full-size photo load.
#include "AppGroup/mySingleSharedDataWithExtensions.h"
#include "foundation/Log.h"
#include "foundation/UTF8.h"
#include "imaging/Codecs.h"
#include "photos/PHAsset.h"
#include "photos/PHImageManager.h"

namespace {

// The text as a program's debug form shows it: in double quotes, with quotes, backslashes
// and control characters escaped.
std::string debugQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string mySingleSharedDataWithExtensions::metodoConvertImageToStringWithImage(const imaging::Image& image) {
  if (!image) {
    foundation::Log::diagnostic("app group: no image to convert to text");
    return "";
  }
  // Quality 8.0 lies above the encoder's 0..1 range and counts as its best quality.
  auto jpeg = imaging::encodeJPEG(*image, 8.0);
  if (!jpeg) {
    foundation::Log::diagnostic("app group: the image cannot be converted to text: " + jpeg.error().message);
    return "";
  }
  return foundation::decodeUTF8Replacing(std::span<const std::uint8_t>(*jpeg));
}

imaging::Image mySingleSharedDataWithExtensions::metodoGetUIImageFromLocalIdentifierWithMyLocalIdentifier(
    const std::string& myLocalIdentifier) {
  foundation::logLine("IDENTIFICATIVO ", debugQuoted(myLocalIdentifier));
  imaging::Image result = imaging::UIImage::empty();

  photos::PHImageRequestOptions options;
  options.setDeliveryMode(photos::PHImageRequestOptionsDeliveryModeHighQualityFormat);
  options.setSynchronous(true);
  options.setNetworkAccessAllowed(true);
  options.setResizeMode(photos::PHImageRequestOptionsResizeModeExact);

  auto assets = photos::PHAsset::fetchAssetsWithLocalIdentifiers({myLocalIdentifier});
  if (assets.count() > 0) {
    // Synchronous: the handler has run when the request returns.
    photos::PHImageManager::defaultManager()->requestImageForAsset(
        *assets.firstObject(), photos::PHImageManagerMaximumSize, photos::PHImageContentModeAspectFit, options,
        [&](const imaging::Image& delivered) {
          if (delivered) result = delivered;
        });
  }
  return result;
}
