#pragma once
// Where the widget host's tests find the test extensions built beside them.
#include <filesystem>

namespace widgethosttest {

inline const std::filesystem::path kExtensions = TEST_EXTENSIONS_DIR;

}  // namespace widgethosttest
