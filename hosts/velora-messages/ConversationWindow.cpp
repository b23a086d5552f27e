/*
 * Ties the header's controls, the transcript and the extension's area to one current conversation.
 * Picking from the list or starting a conversation ends in open(), which replaces the conversation
 * and refreshes what shows it; the expanded switch goes through applyStyle() and presents the same
 * conversation again. In the other direction, the area's change callback brings the switch and the
 * transcript up to date. While the window sets its own controls, updating_ is true and their
 * signal handlers return without acting.
 */
#include "ConversationWindow.h"

#include <algorithm>
#include <vector>

#include "Conversations.h"
#include "EmbeddedUi.h"

namespace velora_messages {
namespace {
using messages::MSMessagesAppPresentationStyle;
using messages::MSMessagesAppPresentationStyleCompact;
using messages::MSMessagesAppPresentationStyleExpanded;

// The extension's height in the compact presentation, and the transcript's strip in the
// expanded one, in points.
constexpr int kCompactHeight = 258;
constexpr int kTranscriptStrip = 96;

template <class T>
T* object(GtkBuilder* builder, const char* id) {
  // The cast is unchecked, so T must fit the widget's type in the interface description. The
  // pointer is borrowed: the builder holds the reference.
  return reinterpret_cast<T*>(gtk_builder_get_object(builder, id));
}
}  // namespace

ConversationWindow::ConversationWindow(AdwApplication* app,
                                       std::shared_ptr<messages::MSMessagesAppViewController> controller)
    : builder_(gtk_builder_new_from_string(kConversationWindowUi, -1)) {
  window_ = object<GtkWindow>(builder_, "window");
  gtk_window_set_application(window_, GTK_APPLICATION(app));
  transcriptScroller_ = object<GtkWidget>(builder_, "transcript_scroller");
  area_widget_ = object<GtkWidget>(builder_, "extension_area");
  expanded_ = object<GtkToggleButton>(builder_, "expanded");
  conversations_ = object<GtkDropDown>(builder_, "conversations");
  area_ = std::make_unique<ExtensionArea>(GTK_DRAWING_AREA(area_widget_), GTK_WIDGET(window_), std::move(controller));
  transcript_ =
      std::make_unique<Transcript>(object<GtkBox>(builder_, "transcript"), GTK_SCROLLED_WINDOW(transcriptScroller_),
                                   object<GtkWidget>(builder_, "empty_transcript"), window_);

  // Changes that start in the extension arrive here: its own request for a style, or a new
  // attachment. The window follows; the area is not presented again.
  area_->setOnChange([this] {
    applyStyle(area_->style());
    if (conversation_) transcript_->show(conversation_->attachments());
  });
  g_signal_connect(expanded_, "toggled", G_CALLBACK(+[](GtkToggleButton* button, gpointer self) {
                     auto* w = static_cast<ConversationWindow*>(self);
                     if (w->updating_) return;
                     auto style = gtk_toggle_button_get_active(button) ? MSMessagesAppPresentationStyleExpanded
                                                                       : MSMessagesAppPresentationStyleCompact;
                     // applyStyle sets the switch to the state it already has, which emits no
                     // further "toggled".
                     w->applyStyle(style);
                     w->area_->present(w->conversation_, style);
                   }),
                   this);
  g_signal_connect(conversations_, "notify::selected", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     auto* w = static_cast<ConversationWindow*>(self);
                     if (w->updating_) return;
                     auto* item = GTK_STRING_OBJECT(gtk_drop_down_get_selected_item(w->conversations_));
                     // The name is copied into a std::string before open() runs, so it survives
                     // open() replacing the model that owns the item.
                     if (item) w->open(gtk_string_object_get_string(item), w->area_->style());
                   }),
                   this);
  g_signal_connect(object<GObject>(builder_, "new_conversation"), "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     static_cast<ConversationWindow*>(self)->askForNewConversation();
                   }),
                   this);
}

ConversationWindow::~ConversationWindow() {
  // The area's destructor still uses the drawing area, so it must run before the builder lets go
  // of its widgets.
  area_.reset();
  g_object_unref(builder_);
}

void ConversationWindow::setLayoutReport(std::filesystem::path file) {
  area_->setLayoutReport(std::move(file), [this] {
    graphene_rect_t box;
    if (!gtk_widget_compute_bounds(GTK_WIDGET(expanded_), GTK_WIDGET(window_), &box)) return nlohmann::json::object();
    // The bounds are relative to the window widget, the report to its surface: a switch at (300,
    // 10) with a transform of (12, 12) is reported at (312, 22).
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window_), &sx, &sy);
    return nlohmann::json{{"expanded", {box.origin.x + sx, box.origin.y + sy, box.size.width, box.size.height}}};
  });
}

void ConversationWindow::open(const std::string& name, MSMessagesAppPresentationStyle style) {
  // Set before refreshConversationList(), which looks this name up to select it.
  name_ = name;
  conversation_ = std::make_shared<messages::MSConversation>(conversationFolder(name));
  gtk_window_set_title(window_, name.c_str());
  adw_window_title_set_title(object<AdwWindowTitle>(builder_, "title"), name.c_str());
  adw_window_title_set_subtitle(object<AdwWindowTitle>(builder_, "title"), conversation_->folder().c_str());
  refreshConversationList();
  applyStyle(style);
  area_->present(conversation_, style);
  transcript_->show(conversation_->attachments());
}

void ConversationWindow::applyStyle(MSMessagesAppPresentationStyle style) {
  bool expanded = style == MSMessagesAppPresentationStyleExpanded;
  // Setting the switch emits "toggled" when its state changes; without the flag the handler would
  // present the extension once more.
  updating_ = true;
  gtk_toggle_button_set_active(expanded_, expanded);
  updating_ = false;
  gtk_widget_set_tooltip_text(GTK_WIDGET(expanded_), expanded ? "Compact" : "Expanded");
  // Expanded, the extension takes the window but a strip of the transcript; compact, it
  // keeps its height under the transcript.
  gtk_widget_set_vexpand(transcriptScroller_, !expanded);
  // -1 withdraws a size request, so one of the two has a requested height at a time: the
  // transcript 96 when expanded, the area 258 when compact.
  gtk_widget_set_size_request(transcriptScroller_, -1, expanded ? kTranscriptStrip : -1);
  gtk_widget_set_vexpand(area_widget_, expanded);
  gtk_widget_set_size_request(area_widget_, -1, expanded ? -1 : kCompactHeight);
}

void ConversationWindow::refreshConversationList() {
  auto names = conversationNames();
  // A conversation just opened may have no folder yet and is then listed at the end. With "Home"
  // and "Work" on disk and "Club" open, the list is Home, Work, Club and index 2 is selected.
  if (std::find(names.begin(), names.end(), name_) == names.end()) names.push_back(name_);
  std::vector<const char*> texts;
  // These pointers lead into names, which must not change until gtk_string_list_new has copied the
  // strings.
  for (const auto& n : names) texts.push_back(n.c_str());
  texts.push_back(nullptr);
  updating_ = true;
  GtkStringList* list = gtk_string_list_new(texts.data());
  gtk_drop_down_set_model(conversations_, G_LIST_MODEL(list));
  g_object_unref(list);
  auto at = std::find(names.begin(), names.end(), name_) - names.begin();
  gtk_drop_down_set_selected(conversations_, static_cast<guint>(at));
  updating_ = false;
}

void ConversationWindow::askForNewConversation() {
  GtkWidget* dialog = adw_message_dialog_new(window_, "New Conversation",
                                             "Pictures sent in it are kept in a folder "
                                             "of that name.");
  GtkWidget* entry = gtk_entry_new();
  // Enter in the field acts as the default response, "start".
  gtk_entry_set_activates_default(GTK_ENTRY(entry), true);
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), "Name");
  adw_message_dialog_set_extra_child(ADW_MESSAGE_DIALOG(dialog), entry);
  adw_message_dialog_add_responses(ADW_MESSAGE_DIALOG(dialog), "cancel", "Cancel", "start", "Start", nullptr);
  adw_message_dialog_set_response_appearance(ADW_MESSAGE_DIALOG(dialog), "start", ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog), "start");
  adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog), "cancel");
  g_object_set_data(G_OBJECT(dialog), "entry", entry);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](AdwMessageDialog* d, const char* response, gpointer self) {
                     if (g_strcmp0(response, "start") != 0) return;
                     auto* w = static_cast<ConversationWindow*>(self);
                     auto* field = GTK_EDITABLE(g_object_get_data(G_OBJECT(d), "entry"));
                     std::string name = gtk_editable_get_text(field);
                     // A refused name opens nothing and leaves the current conversation shown. A
                     // name already in use passes and opens that same folder.
                     if (auto problem = problemWithName(name)) {
                       GtkWidget* error = adw_message_dialog_new(w->window_, "No Such Conversation", problem->c_str());
                       adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(error), "close", "Close");
                       gtk_window_present(GTK_WINDOW(error));
                       return;
                     }
                     w->open(name, w->area_->style());
                   }),
                   this);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace velora_messages
