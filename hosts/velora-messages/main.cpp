// velora-messages: the messaging host for people. A conversation window with the camera
// sticker extension live in it: real cameras, the pointer and fingers as the extension's
// touches, pictures sent into a conversation kept in a folder.
#include <adwaita.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "CameraAccess.h"
#include "ConversationWindow.h"
#include "Conversations.h"
#include "ExtensionPaths.h"
#include "MessageExtension.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "gtk/MainQueueSource.h"
#include "imaging/Start.h"
#include "messages/Extension.h"

namespace {
struct Options {
  std::string conversation = "Conversation";
  std::vector<std::string> cameras;
  std::string cameraAccess;
  bool expanded = false;
  std::string size;
  std::filesystem::path layoutReport;
  std::filesystem::path module;  // empty: the one built or installed with this program
};

struct App {
  Options options;
  int width = 0, height = 0;
  std::shared_ptr<messages::MSMessagesAppViewController> controller;
  std::unique_ptr<velora_messages::ConversationWindow> window;
};
void activate(AdwApplication* adw, gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (app.window) {
    gtk_window_present(app.window->window());
    return;
  }
  app.window = std::make_unique<velora_messages::ConversationWindow>(adw, app.controller);
  const Options& options = app.options;
  std::optional<bool> answer;
  if (!options.cameraAccess.empty()) answer = options.cameraAccess == "grant";
  velora_messages::setUpCameraAccess(app.window->window(), answer);
  if (!options.layoutReport.empty()) app.window->setLayoutReport(options.layoutReport);
  if (app.width > 0) gtk_window_set_default_size(app.window->window(), app.width, app.height);
  app.window->open(options.conversation, options.expanded ? messages::MSMessagesAppPresentationStyleExpanded
                                                          : messages::MSMessagesAppPresentationStyleCompact);
  gtk_window_present(app.window->window());
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "A conversation with the camera sticker extension in it: the camera's picture live, a tap on it sends "
      "the shot with the chosen sticker into the conversation.\n"
      "Conversations are kept in " +
      velora_messages::conversationsRoot().string() + "/NAME/; camera access is asked once and kept in " +
      velora_messages::cameraAccessFile().string() + "."};
  App app;
  Options& o = app.options;
  cli.add_option("conversation", o.conversation, "the conversation to open or start (default \"Conversation\")");
  cli.add_option("--camera", o.cameras,
                 "a camera, in listing order (repeat for more): \"system\" (the machine's cameras, the default), "
                 "\"gst:videotestsrc pattern=ball\" (a GStreamer source), back=FILE, front=scene, or \"none\"")
      ->allow_extra_args(false);
  cli.add_option("--camera-access", o.cameraAccess,
                 "answer the camera question with this instead of asking (grant or refuse; not kept)")
      ->check(CLI::IsMember({"grant", "refuse"}));
  cli.add_flag("--expanded", o.expanded, "start in the expanded presentation (default compact)");
  cli.add_option("--size", o.size, "the window's size in points, WxH (default 420x820)");
  cli.add_option("--layout-report", o.layoutReport,
                 "write where the extension's area and controls are in the window to this JSON file whenever "
                 "its layout changes (for scripts)");
  cli.add_option("--module", o.module, "the extension module (default: the one installed beside this program)");
  CLI11_PARSE(cli, argc, argv);
  if (auto started = imaging::start(); !started) {
    std::cerr << "velora-messages: " << started.error().message << "\n";
    return 1;
  }

  if (auto problem = velora_messages::problemWithName(o.conversation)) {
    std::cerr << "velora-messages: " << *problem << "\n";
    return 2;
  }
  int width = 0, height = 0;
  if (!o.size.empty()) {
    char x = 0;
    if (std::sscanf(o.size.c_str(), "%d%c%d", &width, &x, &height) != 3 || x != 'x' || width <= 0 || height <= 0) {
      std::cerr << "velora-messages: --size: WxH expected, not \"" << o.size << "\"\n";
      return 2;
    }
  }
  if (auto set = capture::setCameras(o.cameras.empty() ? std::vector<std::string>{"system"} : o.cameras); !set) {
    std::cerr << "velora-messages: --camera: " << set.error().message << "\n";
    return 2;
  }

  dispatch::MainLoop::bindToCurrentThread();
  if (auto started = hostcore::startMessageExtension(hostcore::extensionModule("Velora-Camera-Message", o.module));
      !started) {
    std::cerr << "velora-messages: " << started.error().message << "\n";
    return 1;
  }
  auto made = messages::makePrincipalViewController();
  if (!made) {
    std::cerr << "velora-messages: " << made.error().message << "\n";
    return 1;
  }
  app.controller = *made;

  // The platform's main queue runs on the application's main loop, woken when it has work.
  velora_gtk::MainQueueSource mainQueue;
  mainQueue.setAfterRun([&app](std::size_t) {
    if (app.window) app.window->area().mainQueueRan();
  });
  AdwApplication* adw = adw_application_new("org.velora.Messages", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(adw, "activate", G_CALLBACK(&activate), &app);
  app.width = width;
  app.height = height;
  char* args[] = {argv[0], nullptr};
  int status = g_application_run(G_APPLICATION(adw), 1, args);
  velora_messages::endCameraAccess();
  app.window.reset();
  g_object_unref(adw);
  return status;
}
