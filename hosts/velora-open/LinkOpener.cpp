#include "LinkOpener.h"

#include <strings.h>

#include <cctype>

#include "foundation/AtomicFile.h"
#include "foundation/Runtime.h"
#include "imaging/Codecs.h"
#include "photos/Library.h"
#include "photos/MetadataFiles.h"

namespace opener {

using foundation::Error;

namespace {
constexpr const char* kScheme = "Velora://";
}

foundation::Result<ParsedLink> parseLink(const std::string& uri) {
  std::string link = uri;
  if (link.size() >= 9 && strncasecmp(link.c_str(), kScheme, 9) == 0) link.replace(0, 9, kScheme);
  if (link.rfind(kScheme, 0) != 0)
    return Error{"The address “" + uri + "” is not a Velora link (it must begin with Velora://)"};
  foundation::Value parsed = foundation::Runtime::shared().send(
      "mySinglePhotoManagerWidget", "metodoPulisciURLWithStringaURL:", {foundation::Value(link)});
  if (parsed.isError()) return Error{"The link parser failed: " + parsed.errorMessage()};
  const auto* fields = parsed.asDictionary();
  if (!fields || fields->empty())
    return Error{"The link “" + uri + "” does not name a photo, a look and a position (Velora://ID_LOOK_INDEX)"};
  // A field that is missing or not text becomes an empty string, not an error, so the caller has
  // to check the ones it needs.
  auto field = [&](const char* key) {
    auto found = fields->find(key);
    const std::string* text = found == fields->end() ? nullptr : found->second.asString();
    return text ? *text : std::string();
  };
  return ParsedLink{field("localIdentifier"), field("filter"), field("imageIndex")};
}

foundation::Result<OpenedPhoto> openLink(const std::string& uri, const std::filesystem::path& library,
                                         const std::filesystem::path& bundle) {
  VELORA_TRY(auto link, parseLink(uri));
  VELORA_TRY(auto opened, photos::Library::open(library, photos::Library::OpenMode::existing));
  VELORA_TRY(auto asset, opened->asset(link.localIdentifier));
  if (!asset) return Error{"The photo “" + link.localIdentifier + "” is not in the library " + library.string()};
  if (link.filter.empty()) return Error{"The link names no look for the photo “" + link.localIdentifier + "”"};
  std::error_code ec;
  // The look comes from the link and is used as a file name in the bundle. A slash is refused so
  // that it cannot lead to another folder, and the name must begin with "film" and be a regular
  // file there. With `ec`, a failed file check counts as no such look instead of throwing.
  if (link.filter.find('/') != std::string::npos || link.filter.rfind("film", 0) != 0 ||
      !std::filesystem::is_regular_file(bundle / link.filter, ec))
    return Error{"The look “" + link.filter + "” is not one of the app’s looks"};
  auto decoded = imaging::decodeImageFile(asset->originalPath);
  if (!decoded)
    return Error{"The photo “" + link.localIdentifier + "” could not be read from " + asset->originalPath + ": " +
                 decoded.error().message};
  foundation::Value filtered =
      foundation::Runtime::shared().send("CIFilterLut", "metodoFiltroSempliceWithFilterName:imageToFilter:",
                                         {foundation::Value(link.filter), imaging::toValue(*decoded)});
  imaging::Image image = imaging::imageFromValue(filtered);
  if (!image || image->isEmpty()) return Error{"The look “" + link.filter + "” is not one of the app’s looks"};
  return OpenedPhoto{link, asset->originalPath, image};
}

// The file is written last, so a failed encoding or metadata step leaves an existing one
// untouched.
foundation::Status saveCopy(const OpenedPhoto& photo, const std::filesystem::path& file) {
  VELORA_TRY(auto jpeg, imaging::encodeJPEG(*photo.filtered, 0.92));
  auto copy = photos::jpegWithMetadataOf(photo.original, jpeg);
  if (!copy) return Error{"The copy’s metadata could not be written: " + copy.error().message};
  return foundation::writeFileAtomically(file, std::span<const std::uint8_t>(*copy));
}

std::string sentence(std::string text) {
  // The cast matters because toupper is undefined for negative values, which bytes of non-ASCII
  // text can be where char is signed.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace opener
