// velora-messages: the messaging host for people. A conversation window with the camera
// sticker extension live in it: real cameras, the pointer and fingers as the extension's
// touches, pictures sent into a conversation kept in a folder. The desktop application is
// MessagesApplication; this reads the command line and sets the process's policies.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "CameraAccess.h"
#include "Conversations.h"
#include "ExtensionPaths.h"
#include "MessageExtension.h"
#include "MessagesApplication.h"
#include "foundation/Log.h"
#include "gtk/GLibLog.h"

namespace {
// GLib names the program with each message.
void say(const std::string& text) { foundation::Log::diagnostic(text); }
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "A conversation with the camera sticker extension in it: the camera's picture live, a tap on it sends "
      "the shot with the chosen sticker into the conversation.\n"
      "Conversations are kept in " +
      velora_messages::conversationsRoot().string() + "/NAME/; camera access is asked once and kept in " +
      velora_messages::cameraAccessFile().string() +
      ".\n"
      "A second start shows its conversation in the window already open."};
  velora_messages::ApplicationOptions o;
  std::string conversation, cameraAccess, size;
  bool verbose = false;
  cli.add_option("conversation", conversation, "the conversation to open or start (default \"Conversation\")");
  cli.add_option("--camera", o.cameras,
                 "a camera, in listing order (repeat for more): \"system\" (the machine's cameras, the default), "
                 "\"gst:videotestsrc pattern=ball\" (a GStreamer source), back=FILE, front=scene, or \"none\"; "
                 "back=gst:... and front=gst:... give a source a side, which the camera switch turns between")
      ->allow_extra_args(false);
  cli.add_option("--camera-access", cameraAccess,
                 "answer the camera question with this instead of asking (grant or refuse; not kept)")
      ->check(CLI::IsMember({"grant", "refuse"}));
  cli.add_flag("--expanded", o.expanded, "start in the expanded presentation (default compact)");
  cli.add_option("--size", size, "the window's size in points, WxH (default 420x820)");
  cli.add_option("--layout-report", o.layoutReport,
                 "write where the extension's area and controls are in the window to this JSON file whenever "
                 "its layout changes (for scripts)");
  cli.add_option("--module", o.module, "the extension module (default: the one built or installed with this program)");
  cli.add_flag("--verbose", verbose,
               "write the extension's log and the program's info lines on standard error (as G_MESSAGES_DEBUG=all)");
  cli.add_flag("--gapplication-service", o.service, "started by D-Bus activation: wait to be activated")->group("");
  CLI11_PARSE(cli, argc, argv);
  o.module = hostcore::extensionModule("Velora-Camera-Message", o.module, argv[0]);
  // What the program and the platform say goes through GLib's log (the journal from the
  // desktop, standard error from a terminal), never standard output.
  foundation::Log::setSink(
      [](const foundation::LogRecord& record) { velora_gtk::sendToGLibLog("velora-messages", record); });
  velora_gtk::setVerboseLog(verbose);

  if (!conversation.empty() || cli.count("conversation")) {
    if (auto problem = velora_messages::problemWithName(conversation)) {
      say(*problem);
      return 2;
    }
    o.conversation = conversation;
  }
  if (!cameraAccess.empty()) o.cameraAccess = cameraAccess == "grant";
  if (!size.empty()) {
    char x = 0;
    if (std::sscanf(size.c_str(), "%d%c%d", &o.width, &x, &o.height) != 3 || x != 'x' || o.width <= 0 ||
        o.height <= 0) {
      say("--size: WxH expected, not \"" + size + "\"");
      return 2;
    }
  }
  if (auto started = hostcore::startMessageHostPlatform(); !started) {
    say(started.error().message);
    return 1;
  }
  if (auto root = velora_messages::prepareConversationsRoot(); !root) {
    say(root.error().message);
    return 1;
  }
  return velora_messages::runApplication(o, argv[0]);
}
