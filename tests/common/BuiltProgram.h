#pragma once
// Runs a program as a person runs it from a shell, for the tests of the command-line tools.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit (a signal) or could not be started
  std::string out;    // standard output and standard error, as they came
};

// The build folder the tests were started for (VELORA_BUILD_DIR, else the current folder).
inline std::filesystem::path buildDir() {
  const char* build = std::getenv("VELORA_BUILD_DIR");
  return build ? build : ".";
}

// Runs `program` with `arguments`, each single-quoted (the tests' own paths hold no quote).
inline ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string command = "'" + program.string() + "'";
  for (const auto& argument : arguments) command += " '" + argument + "'";
  command += " 2>&1";
  ProgramRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The same for the program `name` of the build's bin folder.
inline ProgramRun runBuiltProgram(const std::string& name, const std::vector<std::string>& arguments) {
  return runProgram(buildDir() / "bin" / name, arguments);
}

}  // namespace testing_support
