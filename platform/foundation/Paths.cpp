/*
 * Judges by the relative path: seen from /a, /a/b is "b" (inside) and /c is "../c" (outside).
 */
#include "foundation/Paths.h"

namespace foundation {

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace foundation
