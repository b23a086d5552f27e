#pragma once
// A look's title in the opener's windows: the name people know it by, from the looks table the
// opener carries in its resources (imaging/LookNames.h reads it). No GTK here.
#include <string>
#include <vector>

namespace opener {

// "Vivid Slide" for "film7.png" when entry 7 of `names` is that; the filter name itself when the
// table has no name for it.
std::string lookTitle(const std::vector<std::string>& names, const std::string& filter);

}  // namespace opener
