#pragma once
// Images of bundle resources, looked up by name.
#include <cstddef>
#include <string_view>

#include "foundation/Bundle.h"
#include "foundation/Export.h"
#include "imaging/Image.h"

namespace imaging {

// The image of `bundle`'s resource `name`, given with or without its extension ("placeholder",
// "film7.png"), decoded at scale 1. None (nullptr) when the bundle has no such resource (names
// with a path separator or ".." find nothing) or when the file does not decode; the latter also
// writes a diagnostic naming the file and the reason.
//
// Decoded images are kept in a small process-wide cache of the last kNamedImageCacheSize files
// looked up, so a look applied again is not decoded again; callers share the immutable image.
// A file whose size or modification time changed since it was cached is decoded anew; failures
// are not cached. Thread-safe.
VELORA_EXPORT Image imageNamed(std::string_view name, const foundation::Bundle& bundle);
// The same in foundation::Bundle::main().
VELORA_EXPORT Image imageNamed(std::string_view name);

inline constexpr std::size_t kNamedImageCacheSize = 8;

}  // namespace imaging
