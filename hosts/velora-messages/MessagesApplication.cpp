/*
 * Runs the program as a single-instance GApplication, from registration to the exit status.
 * Registering decides the path: a start that finds another instance passes its conversation on and
 * ends, while the first one sets up cameras, main queue, extension and controller, in that order,
 * before entering the main loop. From then on activations and the open-conversation action both
 * end in showConversation, which makes the window once and reuses it. The handlers share one
 * Running, which lives on runApplication's stack for the whole run.
 */
#include "MessagesApplication.h"

#include <adwaita.h>

#include <memory>

#include "CameraAccess.h"
#include "ConversationWindow.h"
#include "Conversations.h"
#include "MessageExtension.h"
#include "capture/VirtualCameras.h"
#include "foundation/Log.h"
#include "foundation/TemporaryDirectory.h"
#include "gtk/Accelerators.h"
#include "gtk/MainQueueSource.h"
#include "gtk/Owned.h"
#include "messages/Extension.h"

namespace velora_messages {
namespace {

constexpr const char* kDefaultConversation = "Conversation";

constexpr velora_gtk::Accelerator kAccelerators[] = {
    {"win.shoot", {"space", "<Control>Return"}},
    {"win.expanded", {"<Control>e"}},
    {"win.new-conversation", {"<Control>n"}},
    {"window.close", {"<Control>w"}},
    {"app.quit", {"<Control>q"}},
};

// Passed as user data to the signal handlers and the action. The controller is filled in before
// the main loop starts; the window stays null until something is first shown, so code that uses it
// checks for that.
struct Running {
  const ApplicationOptions& options;
  std::shared_ptr<messages::MSMessagesAppViewController> controller;
  std::unique_ptr<ConversationWindow> window;
  int status = 0;
};

// GLib names the program with each message.
void say(const std::string& text) { foundation::Log::diagnostic(text); }

messages::MSMessagesAppPresentationStyle startStyle(const ApplicationOptions& options) {
  return options.expanded ? messages::MSMessagesAppPresentationStyleExpanded
                          : messages::MSMessagesAppPresentationStyleCompact;
}

// The window, made on first use, showing `name`.
void showConversation(AdwApplication* app, Running& running, const std::string& name) {
  // Camera access, layout report, size and start style are applied only when the window is made.
  // Later calls change the conversation at most.
  if (!running.window) {
    running.window = std::make_unique<ConversationWindow>(app, running.controller);
    setUpCameraAccess(running.window->window(), running.options.cameraAccess);
    if (!running.options.layoutReport.empty()) running.window->setLayoutReport(running.options.layoutReport);
    if (running.options.width > 0)
      gtk_window_set_default_size(running.window->window(), running.options.width, running.options.height);
    running.window->open(name, startStyle(running.options));
  } else if (name != running.window->name()) {
    // Keeps the style on screen now, which may differ from the one the program was started with.
    running.window->open(name, running.window->area().style());
  }
  gtk_window_present(running.window->window());
}

// Runs inside g_application_register, in the first instance only. The controller is not made yet
// at that point, so this only registers actions and keys.
void startUp(GApplication* application, gpointer data) {
  const GActionEntry actions[] = {
      {"open-conversation",
       +[](GSimpleAction*, GVariant* name, gpointer running) {
         auto* r = static_cast<Running*>(running);
         GApplication* app = g_application_get_default();
         std::string text = g_variant_get_string(name, nullptr);
         // The name can come from another process over the bus, so it is checked here even though
         // main checks its own command line.
         if (auto problem = problemWithName(text)) {
           say(*problem);
           return;
         }
         showConversation(ADW_APPLICATION(app), *r, text);
       },
       "s",
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(application), actions, G_N_ELEMENTS(actions), data);
  velora_gtk::addQuitAction(application);
  velora_gtk::setAccelerators(GTK_APPLICATION(application), kAccelerators);
}

// Raising an open window passes its own name back, so showConversation skips open and only
// presents it. Without a window, the command line's conversation or the default one is opened.
void activate(GApplication* application, gpointer data) {
  auto& running = *static_cast<Running*>(data);
  showConversation(
      ADW_APPLICATION(application), running,
      running.window ? running.window->name() : running.options.conversation.value_or(kDefaultConversation));
}

// This start found the application running: hand the conversation over, and raise it.
// g_application_run sends the raising (the running window's activate) and leaves the bus
// properly; an application registered and dropped without it warns on standard error.
int handOver(GApplication* application, const ApplicationOptions& options, const char* program) {
  // Sent ahead of the activate that g_application_run sends. If the running instance is a service
  // without a window, its window then opens on this name instead of on its default. The call takes
  // over the floating variant.
  if (options.conversation)
    g_action_group_activate_action(G_ACTION_GROUP(application), "open-conversation",
                                   g_variant_new_string(options.conversation->c_str()));
  char* args[] = {const_cast<char*>(program), nullptr};
  int status = g_application_run(application, 1, args);
  say(options.conversation ? "already running; \"" + *options.conversation + "\" is shown there"
                           : "already running; its window is raised");
  return status;
}

}  // namespace

int runApplication(const ApplicationOptions& options, const char* program) {
  Running running{options, nullptr, nullptr, 0};
  auto app = velora_gtk::Owned<AdwApplication>::adopt(adw_application_new(
      "org.velora.Messages", options.service ? G_APPLICATION_IS_SERVICE : G_APPLICATION_DEFAULT_FLAGS));
  GApplication* application = G_APPLICATION(app.get());
  // Connected before registering, because registering emits startup in the first instance.
  g_signal_connect(application, "startup", G_CALLBACK(startUp), &running);
  g_signal_connect(application, "activate", G_CALLBACK(activate), &running);
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    say(std::string("could not start: ") + error->message);
    g_clear_error(&error);
    return 1;
  }
  if (g_application_get_is_remote(application)) return handOver(application, options, program);

  // Only the instance that shows the window loads the extension.
  if (auto set = capture::setCameras(options.cameras.empty() ? std::vector<std::string>{"system"} : options.cameras);
      !set) {
    say("--camera: " + set.error().message);
    return 2;
  }
  // The platform's main queue runs on the application's main loop, woken when it has work.
  velora_gtk::MainQueueSource mainQueue;
  // Work can run on the queue before the first activation, when there is no window to tell. The
  // source is declared after `running` and so is destroyed before the object its callback refers
  // to.
  mainQueue.setAfterRun([&running](std::size_t) {
    if (running.window) running.window->area().mainQueueRan();
  });
  if (auto started = hostcore::startMessageExtension(options.module); !started) {
    say(started.error().message);
    return 1;
  }
  auto made = messages::makePrincipalViewController();
  if (!made) {
    say(made.error().message);
    return 1;
  }
  // Must be set before g_application_run, since the first activation hands it to the new window.
  running.controller = *made;

  // Only the program name is passed on: main has already read the options, and GApplication would
  // try to parse them again.
  char* args[] = {const_cast<char*>(program), nullptr};
  int status = g_application_run(application, 1, args);
  endCameraAccess();
  // Released here while the application and the queue source still exist. Left to the end of the
  // function it would outlive both, as `running` is declared first and locals are destroyed in
  // reverse order.
  running.window.reset();
  // The extension's shots wait in the process's temporary folder; none is left behind.
  foundation::removeTemporaryDirectory();
  return status;
}

}  // namespace velora_messages
