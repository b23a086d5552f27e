#include "PhotoAccess.h"

#include <adwaita.h>

#include <memory>
#include <vector>

#include "LibraryState.h"
#include "OffThread.h"
#include "photos/Library.h"

namespace board {

namespace {

using Answered = std::function<void(const std::string&)>;

struct Prompt {
  std::filesystem::path folder;
  Answered answered;
};

std::string store(const std::filesystem::path& folder, int status) { return storeAccess(folder, status); }

struct Picker {
  std::filesystem::path folder;
  Answered answered;
  std::vector<std::pair<std::string, GtkWidget*>> checks;  // identifier, check button
};

void showPicker(GtkWindow* parent, const std::filesystem::path& folder, Answered answered) {
  auto library = photos::Library::open(folder, photos::Library::OpenMode::existing);
  if (!library) return answered("Photo access was not stored: " + library.error().message);
  photos::AssetQuery query;
  query.mediaType = photos::PHAssetMediaTypeImage;
  auto assets = (*library)->assets(query);
  if (!assets) return answered("The library's photos could not be listed: " + assets.error().message);
  photos::AssetQuery chosenQuery = query;
  chosenQuery.onlyLimitedSelection = true;
  std::vector<std::string> chosen;
  if (auto selected = (*library)->assets(chosenQuery))
    for (const auto& asset : *selected) chosen.push_back(asset.localIdentifier);

  GtkWidget* window = adw_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Select Photos");
  gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 520);
  auto* picker = new Picker{folder, std::move(answered), {}};
  g_object_set_data_full(G_OBJECT(window), "picker", picker, [](gpointer data) { delete static_cast<Picker*>(data); });

  GtkWidget* grid = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grid), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grid), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grid), 6);
  for (const auto& asset : *assets) {
    GtkWidget* cell = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* picture = asset.derivativePath.empty() ? gtk_image_new_from_icon_name("image-x-generic")
                                                      : gtk_picture_new_for_filename(asset.derivativePath.c_str());
    gtk_widget_set_size_request(picture, 112, 112);
    GtkWidget* check =
        gtk_check_button_new_with_label(std::filesystem::path(asset.originalPath).filename().string().c_str());
    gtk_check_button_set_active(GTK_CHECK_BUTTON(check),
                                std::find(chosen.begin(), chosen.end(), asset.localIdentifier) != chosen.end());
    gtk_box_append(GTK_BOX(cell), picture);
    gtk_box_append(GTK_BOX(cell), check);
    gtk_flow_box_append(GTK_FLOW_BOX(grid), cell);
    picker->checks.emplace_back(asset.localIdentifier, check);
  }
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), grid);
  gtk_widget_set_vexpand(scrolled, TRUE);

  GtkWidget* header = adw_header_bar_new();
  GtkWidget* done = gtk_button_new_with_label("Done");
  gtk_widget_add_css_class(done, "suggested-action");
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), done);
  g_signal_connect(done, "clicked", G_CALLBACK(+[](GtkButton*, gpointer shown) {
                     auto* filled = static_cast<Picker*>(g_object_get_data(G_OBJECT(shown), "picker"));
                     std::string message;
                     auto opened = photos::Library::open(filled->folder, photos::Library::OpenMode::existing);
                     if (opened) {
                       for (const auto& [identifier, check] : filled->checks)
                         if (auto set = (*opened)->setLimitedSelection(
                                 identifier, gtk_check_button_get_active(GTK_CHECK_BUTTON(check)));
                             !set)
                           message = "The selection was not stored: " + set.error().message;
                     }
                     if (message.empty()) message = store(filled->folder, 4);
                     Answered tell = filled->answered;
                     gtk_window_destroy(GTK_WINDOW(shown));
                     tell(message);
                   }),
                   window);
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(content), header);
  gtk_box_append(GTK_BOX(content), scrolled);
  adw_window_set_content(ADW_WINDOW(window), content);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

void askPhotoAccess(GtkWindow* parent, const std::filesystem::path& folder, Answered answered) {
  GtkWidget* dialog =
      adw_message_dialog_new(parent, "“Velora” Would Like to Access Your Photos",
                             ("The widgets show photos from the library " + folder.string() +
                              ".\n\nThey show photos only with full access: with “Select Photos…” they ask for "
                              "access instead.")
                                 .c_str());
  adw_message_dialog_add_responses(ADW_MESSAGE_DIALOG(dialog), "deny", "Don’t Allow", "select", "Select Photos…",
                                   "full", "Allow Full Access", nullptr);
  adw_message_dialog_set_response_appearance(ADW_MESSAGE_DIALOG(dialog), "full", ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "deny");
  auto* prompt = new Prompt{folder, std::move(answered)};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](AdwMessageDialog* shown, const char* response, gpointer data) {
        auto* asked = static_cast<Prompt*>(data);
        std::string choice = response;
        if (choice == "select")
          showPicker(gtk_window_get_transient_for(GTK_WINDOW(shown)), asked->folder, asked->answered);
        else
          runOffThread<std::string>(
              nullptr, [folder = asked->folder, status = choice == "full" ? 3 : 2] { return store(folder, status); },
              asked->answered);
      }),
      prompt, [](gpointer data, GClosure*) { delete static_cast<Prompt*>(data); }, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace board
