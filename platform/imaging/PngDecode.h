#pragma once
// The direct PNG path of the decoders (internal). Each function gives nullopt when the input is
// not a PNG it decodes (not a PNG at all, an ICC profile, an EXIF block, 16-bit samples): the
// caller then decodes through libvips. Otherwise the image, fitted as the options say (rows
// reduced as they are read), or an Error naming `what`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "foundation/Export.h"
#include "imaging/Codecs.h"

namespace imaging::detail {

std::optional<foundation::Result<Image>> decodePlainPngFile(const std::filesystem::path& file, const std::string& what,
                                                            DecodeOptions options);
// Exported for the fuzz harness that feeds this path directly.
VELORA_EXPORT std::optional<foundation::Result<Image>> decodePlainPngData(std::span<const std::uint8_t> bytes,
                                                                          const std::string& what,
                                                                          DecodeOptions options);

// The header of a PNG (the file is known to start as one); nullopt for no PNG, or a PNG with an
// EXIF block (its orientation is read by libvips).
std::optional<foundation::Result<ImageHeader>> readPngHeaderFile(const std::filesystem::path& file,
                                                                 const std::string& what);
std::optional<foundation::Result<ImageHeader>> readPngHeaderData(std::span<const std::uint8_t> bytes,
                                                                 const std::string& what);

}  // namespace imaging::detail
