/*
 * Locates files from the running program's own path, falling back to argv0; if neither yields one
 * the path is empty and the results become relative to the current directory.
 */
#include "ExtensionPaths.h"

#include <system_error>

namespace hostcore {

std::filesystem::path runningProgram(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) self = std::filesystem::absolute(argv0, ec);
  return self;
}

std::filesystem::path siblingProgram(const std::string& name, const char* argv0) {
  return runningProgram(argv0).parent_path() / name;
}

std::filesystem::path extensionModule(const std::string& name, const std::filesystem::path& chosen, const char* argv0) {
  if (!chosen.empty()) return chosen;
  // Two steps up drop the file name and its folder: /opt/v/bin/host gives /opt/v, so
  // /opt/v/extensions is tried before /opt/v/lib/velora/extensions.
  std::filesystem::path prefix = runningProgram(argv0).parent_path().parent_path();
  std::filesystem::path built = prefix / "extensions" / (name + ".so");
  std::error_code ec;
  for (const auto& candidate : {built, prefix / "lib" / "velora" / "extensions" / (name + ".so")})
    if (std::filesystem::exists(candidate, ec)) return candidate;
  return built;
}

}  // namespace hostcore
