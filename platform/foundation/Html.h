#pragma once
// Text put into an HTML page: the pages the hosts write for a person (the widget gallery, the
// conversation).
#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace foundation {

// `text` with & < > " and ' replaced by their character references, safe as element content
// and as a quoted attribute value.
VELORA_EXPORT std::string escapeHTML(std::string_view text);

}  // namespace foundation
