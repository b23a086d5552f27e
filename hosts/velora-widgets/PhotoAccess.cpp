/*
 * Asks for photo access in a message dialog and turns the answer into a stored authorization
 * status. Full access and refusal are written in the background, with the outcome going to the
 * callback; selecting photos opens the picker, which stores its own status and gets the same
 * callback.
 */
#include "PhotoAccess.h"

#include <adwaita.h>

#include "LibraryState.h"
#include "PhotoPickerDialog.h"
#include "gtk/Background.h"
#include "photos/Library.h"

namespace board {

namespace {

using Answered = std::function<void(const std::string&)>;

struct Prompt {
  std::filesystem::path folder;
  Answered answered;
};

std::string store(const std::filesystem::path& folder, int status) { return storeAccess(folder, status); }

}  // namespace

void askPhotoAccess(GtkWindow* parent, const std::filesystem::path& folder, bool askedBefore, Answered answered) {
  GtkWidget* dialog =
      adw_message_dialog_new(parent, "“Velora” Would Like to Access Your Photos",
                             ("The widgets show photos from the library " + folder.string() +
                              ".\n\nThey show photos only with full access: with “Select Photos…” they ask for "
                              "access instead.")
                                 .c_str());
  adw_message_dialog_add_responses(ADW_MESSAGE_DIALOG(dialog), "deny", "Don’t Allow", "select", "Select Photos…",
                                   "full", "Allow Full Access", nullptr);
  adw_message_dialog_set_response_appearance(ADW_MESSAGE_DIALOG(dialog), "full", ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "full");
  gtk_window_set_title(GTK_WINDOW(dialog), "Photo Access");
  // "keep" names none of the three buttons, so it comes only from closing the dialog, and the
  // handler returns on it before storing.
  adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), askedBefore ? "keep" : "deny");
  // Owned by the signal connection below, whose destroy notify deletes it once the handler is
  // gone. The background work therefore copies the folder instead of pointing into the prompt.
  auto* prompt = new Prompt{folder, std::move(answered)};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](AdwMessageDialog* shown, const char* response, gpointer data) {
        auto* asked = static_cast<Prompt*>(data);
        std::string choice = response;
        if (choice == "keep") return;
        // "full" stores 3 and "deny" stores 2; the picker stores 4 itself.
        if (choice == "select")
          pickPhotos(gtk_window_get_transient_for(GTK_WINDOW(shown)), asked->folder, asked->answered);
        else
          velora_gtk::runInBackground(
              nullptr, [folder = asked->folder, status = choice == "full" ? 3 : 2] { return store(folder, status); },
              asked->answered);
      }),
      prompt, [](gpointer data, GClosure*) { delete static_cast<Prompt*>(data); }, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace board
