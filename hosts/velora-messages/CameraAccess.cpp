/*
 * Decides how the capture framework's camera question is answered: by a fixed answer, or by asking
 * the person. ask blocks the framework's thread on a Question while the main thread shows the
 * portal's request or a dialog, whose callback calls give to wake it. Each pending callback holds
 * its own heap-allocated shared_ptr, so the Question outlives whichever side finishes first.
 * setUpCameraAccess installs the prompt and the store; endCameraAccess refuses an open question so
 * that its thread does not wait forever.
 */
#include "CameraAccess.h"

#include <adwaita.h>
#include <libportal-gtk4/portal-gtk4.h>
#include <libportal/portal.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "capture/CameraPermission.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "foundation/UserFolders.h"
#include "gtk/Owned.h"

namespace velora_messages {
namespace {

// One question and its answer; the framework's thread waits on it.
struct Question {
  foundation::Mutex mutex;
  std::condition_variable answered;
  std::optional<bool> answer GUARDED_BY(mutex);
  void give(bool granted) {
    {
      foundation::MutexLock lock(mutex);
      // The first answer stands. If endCameraAccess has given false, an "allow" arriving later
      // changes nothing.
      if (answer) return;
      answer = granted;
    }
    answered.notify_all();
  }
};

GtkWindow* gParent = nullptr;  // main thread
std::atomic<bool> gEnding{false};
foundation::Mutex gOpenMutex;
// Weak, so that it does not keep a finished question alive; lock() then gives null.
std::weak_ptr<Question> gOpen GUARDED_BY(gOpenMutex);

void askWithPortal(std::shared_ptr<Question> question) {
  static XdpPortal* portal = xdp_portal_new();
  XdpParent* parent = gParent ? xdp_parent_new_gtk(gParent) : nullptr;
  // The request finishes after this function has returned, so the callback owns this reference and
  // frees it through its unique_ptr.
  auto* held = new std::shared_ptr<Question>(std::move(question));
  xdp_portal_access_camera(
      portal, parent, XDP_CAMERA_FLAG_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Question>> q(static_cast<std::shared_ptr<Question>*>(data));
        GError* error = nullptr;
        // On an error the finish call returns false, so a portal that fails counts as a refusal
        // and the waiting thread is still released.
        gboolean granted = xdp_portal_access_camera_finish(XDP_PORTAL(source), result, &error);
        if (error) foundation::Log::diagnosticf("velora-messages: the camera portal: %s", error->message);
        g_clear_error(&error);
        (*q)->give(granted);
      },
      held);
  if (parent) xdp_parent_free(parent);
}

void askWithDialog(std::shared_ptr<Question> question) {
  auto builder =
      velora_gtk::Owned<GtkBuilder>::adopt(gtk_builder_new_from_resource("/org/velora/Messages/CameraQuestion.ui"));
  GtkWidget* dialog = GTK_WIDGET(gtk_builder_get_object(builder.get(), "dialog"));
  if (gParent) gtk_window_set_transient_for(GTK_WINDOW(dialog), gParent);
  auto* held = new std::shared_ptr<Question>(std::move(question));
  // Any response other than "allow" is a refusal. The reference is freed when the signal
  // connection goes, so the handler must not delete it.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
        (*static_cast<std::shared_ptr<Question>*>(data))->give(g_strcmp0(response, "allow") == 0);
      }),
      held, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Question>*>(data); }, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

// Runs on the capture framework's thread.
bool ask(const std::string&) {
  // Must not run on the main thread: the wait below would block the very loop that has to show the
  // question and deliver its answer.
  auto question = std::make_shared<Question>();
  {
    foundation::MutexLock lock(gOpenMutex);
    // Published before the main thread is asked, so that endCameraAccess can find the question
    // from the moment it may be shown.
    gOpen = question;
  }
  auto* held = new std::shared_ptr<Question>(question);
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto& q = *static_cast<std::shared_ptr<Question>*>(data);
        if (xdp_portal_running_under_sandbox())
          askWithPortal(q);
        else
          askWithDialog(q);
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::shared_ptr<Question>*>(data); });
  foundation::MutexLock lock(question->mutex);
  // The predicate covers an answer given before the wait begins, as well as wakeups without one.
  question->answered.wait(lock.native(), [&]() REQUIRES(question->mutex) { return question->answer.has_value(); });
  return *question->answer;
}
}  // namespace

std::filesystem::path cameraAccessFile() {
  return foundation::userFolder(foundation::UserFolder::config) / "velora" / "camera-access.json";
}

void setUpCameraAccess(GtkWindow* parent, std::optional<bool> answer) {
  gParent = parent;
  if (answer) {
    // An answer given for a run is this run's alone: the stored one is neither read nor changed.
    capture::setPermissionStoreFile(std::nullopt);
    // Replaces the asking prompt altogether, so neither the portal nor the dialog appears in this
    // run.
    capture::setPermissionPrompt([granted = *answer](const std::string&) { return granted; });
    return;
  }
  // The answer is kept only in a folder of this user's: one another user planted is not obeyed.
  if (auto folder = foundation::privateUserFolder(foundation::UserFolder::config, "velora"); folder) {
    capture::setPermissionStoreFile(cameraAccessFile());
  } else {
    foundation::Log::diagnostic("velora-messages: camera access is asked each time and not kept: " +
                                folder.error().message);
    capture::setPermissionStoreFile(std::nullopt);
  }
  capture::setPermissionPrompt(ask);
}

void endCameraAccess() {
  gEnding = true;
  // Whatever the open question now gets is no person's answer: keep it nowhere.
  capture::setPermissionStoreFile(std::nullopt);
  // A strong reference is taken under the lock and used after it, so give runs without gOpenMutex
  // held.
  std::shared_ptr<Question> open;
  {
    foundation::MutexLock lock(gOpenMutex);
    open = gOpen.lock();
  }
  if (open) open->give(false);
}

}  // namespace velora_messages
