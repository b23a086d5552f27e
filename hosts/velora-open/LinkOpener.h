#pragma once
// What the containing app does with a widget's link: the link is parsed by the extension's own
// parser through the object runtime, the photo it names is found in the library and the look
// it names is applied to the photo at full size by the extension's filter. The extension module
// must have been started in this process (hostcore::loadWidgetExtension) so its classes are
// published. No GTK here.
#include <filesystem>
#include <string>

#include "foundation/Result.h"
#include "imaging/Image.h"

namespace opener {

struct ParsedLink {
  std::string localIdentifier;
  std::string filter;
  std::string imageIndex;
};

struct OpenedPhoto {
  ParsedLink link;
  std::filesystem::path original;
  imaging::Image filtered;  // full size, the look applied
};

// The link as the parser reads it; "velora://" in any case is written "Velora://" first, as the
// desktop may hand the scheme over in lower case. An error when it does not parse.
foundation::Result<ParsedLink> parseLink(const std::string& uri);

// Parses, finds the photo in `library` and applies the look, which must be a LUT image of the
// extension's `bundle` (the filter itself would fall back to another look). Errors say which
// step failed: the link, a missing library, a photo that is not in it (or whose file is gone),
// a look the app does not have.
foundation::Result<OpenedPhoto> openLink(const std::string& uri, const std::filesystem::path& library,
                                         const std::filesystem::path& bundle);

// Writes the filtered photo as a JPEG to `file` with the original's metadata (EXIF, IPTC, XMP;
// the orientation reset, as the pixels are already upright).
foundation::Status saveCopy(const OpenedPhoto& photo, const std::filesystem::path& file);

// The text with its first letter in upper case: a message for a person from a lower layer's
// error, which starts in lower case.
std::string sentence(std::string text);

}  // namespace opener
