#pragma once
// Where a host program finds what was built or installed with it, relative to its own file:
// the programs beside it, and extension modules (NAME.so with NAME.bundle beside it) in
// ../extensions (the build tree) or else ../lib/velora/extensions (an installed prefix). A
// module named on the command line (--module) is used as given.
#include <filesystem>
#include <string>

namespace hostcore {

// The running program's file (/proc/self/exe; `argv0` made absolute when that cannot be read).
std::filesystem::path runningProgram(const char* argv0 = nullptr);

// The program `name` in the running program's folder.
std::filesystem::path siblingProgram(const std::string& name, const char* argv0 = nullptr);

// `chosen` when not empty; else the first of the build tree's and the installed prefix's
// NAME.so that exists; else the build tree's (whose absence the loader then reports).
std::filesystem::path extensionModule(const std::string& name, const std::filesystem::path& chosen = {},
                                      const char* argv0 = nullptr);

}  // namespace hostcore
