#pragma once
// Shell helpers for the tests that drive real programs (window tests under Xvfb).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testshell {

// Whether `program` is found on PATH.
inline bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What `command` prints on standard output, trailing blanks and newlines cut.
inline std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace testshell
