#pragma once
// The app group the extension and its app share, as the app-group tests name it.
#include <string>

namespace appgrouptest {

inline const std::string kGroup = "group.com.velora.extension";

}  // namespace appgrouptest
