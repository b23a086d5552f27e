// messages-host: starts the message extension the way the messaging host would and drives it
// through a script of steps; the conversation it keeps is a folder a person can open.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>

#include "Driver.h"
#include "ExtensionPaths.h"
#include "MessageExtension.h"
#include "Steps.h"
#include "capture/CameraPermission.h"
#include "capture/VirtualCameras.h"
#include "dispatch/Queue.h"
#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/JsonText.h"
#include "foundation/Log.h"
#include "foundation/TemporaryDirectory.h"
#include "messages/ConversationPage.h"
#include "messages/Extension.h"

namespace {
// Removes the process's temporary directory (where the extension writes its shots) when main
// returns; a process that is killed leaves it for the system's cleaning of /tmp.
class TemporaryDirectoryRemoval {
 public:
  // Runs on every return from main after the object is made, error returns included.
  ~TemporaryDirectoryRemoval() { foundation::removeTemporaryDirectory(); }
};

void say(const std::string& text) { foundation::Log::diagnostic("messages-host: " + text); }
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Starts the camera sticker message extension and drives it like a messaging host.\n"
      "Example: messages-host --conversation out/conv \"cameras back=photo.jpg front=scene\" \\\n"
      "  \"present expanded 375x600\" \"tap add-stickers\" \"select 3\" \"tap shutter\" \"screenshot shot.png\""};
  app.footer(messageshost::kStepHelp);
  std::filesystem::path module;
  std::filesystem::path conversation = "conversation";
  std::filesystem::path script, report, permissionStore;
  std::string now;
  std::vector<std::string> stepTexts, cameraTexts;
  app.add_option("--module", module, "the extension module (default: the one built or installed with this program)");
  app.add_option("--conversation", conversation, "the conversation folder (made when missing; default ./conversation)");
  app.add_option("--script", script, "a file of steps, one per line, run before the steps given as arguments")
      ->check(CLI::ExistingFile);
  app.add_option("--now", now,
                 "the clock's start (\"2026-12-18T11:30\", \"11:30\", \"@1766061000\"); "
                 "default: the current time. The clock then moves only through wait steps");
  app.add_option("--permission-store", permissionStore,
                 "keep camera-permission answers in this file across runs (default: in memory, this run only)");
  app.add_option("--camera", cameraTexts,
                 "a camera, in listing order (repeat for more): back=FILE, front=scene, \"gst:videotestsrc "
                 "pattern=ball\" (a GStreamer source), \"system\" (the machine's cameras) or \"none\"; "
                 "default: a back and a front camera showing a generated scene")
      ->allow_extra_args(false);
  app.add_option("--report", report, "write a JSON report of the steps and the attachments here");
  app.add_option("steps", stepTexts, "steps to run, in order (see below)");
  // Returns from main by itself on a bad option or on --help, so nothing below runs then.
  CLI11_PARSE(app, argc, argv);
  // Declared before the driver and therefore destroyed after it: the directory is still there
  // while the extension's objects are torn down.
  TemporaryDirectoryRemoval removeTemporaryDirectoryAtExit;
  // Exit codes from here on: 1 when starting up, writing the report or inserting a picture fails,
  // 2 when the input or a step is wrong.
  if (auto started = hostcore::startMessageHostPlatform(); !started) {
    say(started.error().message);
    return 1;
  }

  std::vector<messageshost::Step> steps;
  if (!script.empty()) {
    auto text = foundation::readWholeFile(script, 16 << 20);
    if (!text) {
      say(text.error().message);
      return 2;
    }
    steps = messageshost::parseScript(*text);
  }
  // Added after the script file's steps, which therefore run first. Blank arguments and comments
  // give no step and are dropped.
  for (const auto& t : stepTexts)
    if (auto step = messageshost::parseStep(t)) steps.push_back(*step);

  if (!now.empty()) {
    auto date = foundation::Date::parse(now);
    if (!date) {
      say("--now: cannot read \"" + now + "\" as a time");
      return 2;
    }
    foundation::Clock::set(*date);
  } else {
    // Setting the clock to its own reading looks idle, but it starts the run on a set clock, just
    // as --now does, which the main loop then moves on.
    foundation::Clock::set(foundation::Clock::now());
  }
  if (!permissionStore.empty()) capture::setPermissionStoreFile(permissionStore);
  // The list from the command line is only the starting point: a cameras step can replace it
  // later.
  if (auto cameras = capture::setCameras(cameraTexts); !cameras) {
    say("--camera: " + cameras.error().message);
    return 2;
  }
  // Binds the main queue to this thread before the extension starts, because the driver runs the
  // main loop from here.
  dispatch::MainLoop::bindToCurrentThread();
  foundation::Log::setEchoSystemLog(true);

  if (auto started = hostcore::startMessageExtension(hostcore::extensionModule("Velora-Camera-Message", module));
      !started) {
    say(started.error().message);
    return 1;
  }

  // Made only after the extension has started, since a present step asks it for its principal view
  // controller.
  messageshost::Driver driver(conversation);
  int exitCode = 0;
  for (const auto& step : steps) {
    // Said before the step runs, so that whatever the step logs appears beneath it.
    say(step.text);
    // The first failing step ends the script, but the report and the conversation page are still
    // written, covering the steps that went through.
    if (auto ran = driver.run(step); !ran) {
      say("step \"" + step.text + "\": " + ran.error().message);
      exitCode = 2;
      break;
    }
  }
  if (!report.empty()) {
    auto written = foundation::writeFileAtomically(report, foundation::jsonText(driver.report(), 2) + "\n");
    if (!written) {
      say(written.error().message);
      // Keeps an earlier failure: 2 from a step stays 2, and only 0 becomes 1.
      exitCode = exitCode ? exitCode : 1;
    }
  }
  const auto attachments = driver.conversation().attachments();
  std::string held =
      "the conversation " + conversation.string() + " holds " + std::to_string(attachments.size()) + " attachment(s)";
  // The page is a convenience for reading the conversation: if it cannot be written, that is said
  // but the exit code stays as it is.
  if (auto page = messages::writeConversationPage(conversation, attachments); page) {
    say(held + "; open " + (conversation / "index.html").string());
  } else {
    say(held);
    say(page.error().message);
  }
  // A shot whose insertion failed does not fail its tap step, so it is brought into the exit code
  // here.
  if (std::size_t failed = driver.failedInsertions()) {
    say(std::to_string(failed) + " picture(s) could not be inserted into the conversation");
    exitCode = exitCode ? exitCode : 1;
  }
  return exitCode;
}
