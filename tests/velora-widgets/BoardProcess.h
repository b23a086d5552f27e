#pragma once
// What the board's window tests share: a file's text, waiting for a condition, running a
// command, and the board program (VELORA_WIDGETS) started on a test's own folders and stopped.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace boardtest {

inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Checks `condition` every 100 ms for up to `seconds`; whether it came to hold.
inline bool waitFor(const std::function<bool()>& condition, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

// The exit status of a shell command, -1 when it did not exit.
inline int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the board with `arguments` on the folders of `dir`: its configuration in dir/config,
// its data home in dir/data, its standard output and error in dir/stdout and dir/stderr, with
// its trace on (VELORA_WIDGETS_TRACE) unless `trace` is false, and GTK drawing with cairo on
// X11 without the accessibility bus; G_MESSAGES_DEBUG and VELORA_WIDGETS_TRACE are not passed
// on; `extraEnvironment` ("NAME=value") is set too, over what this process has. Gives the
// process id, 0 when it could not start.
inline pid_t startBoard(const std::filesystem::path& dir, const std::vector<std::string>& arguments, bool trace = true,
                        const std::vector<std::string>& extraEnvironment = {}) {
  std::vector<std::string> command = {VELORA_WIDGETS};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = {"VELORA_WIDGETS_TRACE=" + std::string(trace ? "1" : "0"),
                                          "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          "XDG_DATA_HOME=" + (dir / "data").string(),
                                          "GSK_RENDERER=cairo",
                                          "GDK_BACKEND=x11",
                                          "GTK_A11Y=none",
                                          "NO_AT_BRIDGE=1"};
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  for (char** variable = environ; *variable; ++variable) {
    std::string text = *variable;
    bool replaced = false;
    for (const auto& extra : extraEnvironment)
      if (text.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0) replaced = true;
    if (replaced) continue;
    if (text.rfind("XDG_CONFIG_HOME=", 0) && text.rfind("XDG_DATA_HOME=", 0) && text.rfind("GSK_RENDERER=", 0) &&
        text.rfind("G_MESSAGES_DEBUG=", 0) && text.rfind("VELORA_WIDGETS_TRACE=", 0))
      environment.push_back(text);
  }
  std::vector<char*> argv, envp;
  for (auto& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, VELORA_WIDGETS, &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ends a started board (SIGTERM, SIGKILL after 5 s) and reaps it; `pid` becomes 0.
inline void stopBoard(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!waitFor([&] { return ::waitpid(pid, nullptr, WNOHANG) != 0; }, 5)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid = 0;
}

}  // namespace boardtest
