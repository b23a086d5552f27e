#pragma once
// The names people know the looks by. The looks table (the JSON list the bundle's LUT images
// are made from, entry n becoming film<n>.png) is the app's own catalogue; the opener carries a
// copy in its resources. No GTK here.
#include <string>
#include <string_view>
#include <vector>

namespace opener {

// The "name" of every entry of `table`, in bundle order; an entry without one gives "". Comments
// (// to the end of a line) are allowed. Text that is no such list gives no names.
std::vector<std::string> readLookNames(std::string_view table);

// "Vivid Slide" for "film7.png" when entry 7 has that name; the filter name itself when the
// table has no name for it.
std::string lookTitle(const std::vector<std::string>& names, const std::string& filter);

}  // namespace opener
