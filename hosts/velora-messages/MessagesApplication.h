#pragma once
// velora-messages as a desktop application: one AdwApplication, org.velora.Messages, single
// instance. The first start owns the name, loads the extension and shows the one conversation
// window; a later start hands its conversation over (app.open-conversation, the window shows
// it) or, without one, raises the window, and ends. D-Bus activation (--gapplication-service)
// starts the first instance without a window until it is activated.
// The application's and the window's keys, declared together: Space or Ctrl+Return shoot,
// Ctrl+E compact or expanded, Ctrl+N a new conversation, Ctrl+W close, Ctrl+Q quit, Ctrl+?
// the shortcuts window. UI thread only.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velora_messages {

struct ApplicationOptions {
  std::optional<std::string> conversation;  // named on the command line
  std::vector<std::string> cameras;
  std::optional<bool> cameraAccess;  // the answer to every camera question, kept nowhere
  bool expanded = false;
  int width = 0, height = 0;  // 0: the window's default size
  std::filesystem::path layoutReport;
  std::filesystem::path module;
  bool service = false;
};

// Runs the application; returns the program's exit status. `program` is argv[0].
int runApplication(const ApplicationOptions& options, const char* program);

}  // namespace velora_messages
