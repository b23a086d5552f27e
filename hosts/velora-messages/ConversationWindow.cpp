/*
 * Builds the conversation window from its template and keeps the transcript, the extension's area
 * and the header's controls in step. A conversation is shown through open(), which swaps the
 * conversation object, refills the drop-down, sizes the two halves with applyStyle() and presents
 * the extension. Changes made inside the extension come back through the area's change callback,
 * which applies the style again and shows the attachments. Setting a control from code fires the
 * same signals as a person's hand does, so updating_ is raised around those settings and the
 * handlers return early while it is up.
 */
#include "ConversationWindow.h"

#include <algorithm>
#include <vector>

#include "Conversations.h"
#include "ExtensionView.h"
#include "foundation/Log.h"
#include "messages/ConversationPage.h"

// The window's template type: an AdwApplicationWindow built from ConversationWindow.ui.
G_DECLARE_FINAL_TYPE(VeloraConversationWindow, velora_conversation_window, VELORA, CONVERSATION_WINDOW,
                     AdwApplicationWindow)
struct _VeloraConversationWindow {
  AdwApplicationWindow parent;
};
G_DEFINE_FINAL_TYPE(VeloraConversationWindow, velora_conversation_window, ADW_TYPE_APPLICATION_WINDOW)

static void velora_conversation_window_class_init(VeloraConversationWindowClass* type) {
  auto* widgets = GTK_WIDGET_CLASS(type);
  g_type_ensure(velora_messages::extensionViewType());  // named by the template
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Messages/ConversationWindow.ui");
  // An offset of 0 binds the name without storing a pointer in the instance, so child() looks the
  // widget up later. An id used with child() has to be in this list as well as in the template.
  for (const char* child :
       {"title", "conversations", "new_conversation", "expanded", "transcript_area", "transcript_scroller",
        "transcript", "empty_transcript", "camera_problem", "extension_area"})
    gtk_widget_class_bind_template_child_full(widgets, child, FALSE, 0);
}

static void velora_conversation_window_init(VeloraConversationWindow* window) {
  gtk_widget_init_template(GTK_WIDGET(window));
}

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
T* child(GtkWindow* window, const char* id) {
  return reinterpret_cast<T*>(
      gtk_widget_get_template_child(GTK_WIDGET(window), velora_conversation_window_get_type(), id));
}

ConversationWindow* self(gpointer data) { return static_cast<ConversationWindow*>(data); }
}  // namespace

ConversationWindow::ConversationWindow(AdwApplication* app,
                                       std::shared_ptr<messages::MSMessagesAppViewController> controller)
    // GTK keeps the window it made among its windows; this holds a reference of its own.
    : pageWriter_(dispatch::Queue::serial("conversation page")),
      window_(velora_gtk::Owned<GtkWindow>::ref(
          GTK_WINDOW(g_object_new(velora_conversation_window_get_type(), "application", app, nullptr)))) {
  GtkWindow* window = window_.get();
  transcriptArea_ = child<GtkWidget>(window, "transcript_area");
  area_widget_ = child<GtkWidget>(window, "extension_area");
  expanded_ = child<GtkWidget>(window, "expanded");
  conversations_ = child<GtkDropDown>(window, "conversations");
  title_ = child<AdwWindowTitle>(window, "title");
  area_ = std::make_unique<ExtensionArea>(area_widget_, GTK_WIDGET(window), std::move(controller));
  transcript_ = std::make_unique<Transcript>(child<GtkListView>(window, "transcript"),
                                             child<GtkScrolledWindow>(window, "transcript_scroller"),
                                             child<GtkWidget>(window, "empty_transcript"), window);
  addActions();
  gtk_actionable_set_action_name(GTK_ACTIONABLE(expanded_), "win.expanded");
  gtk_actionable_set_action_name(GTK_ACTIONABLE(child<GtkWidget>(window, "new_conversation")), "win.new-conversation");

  cameraProblem_ = child<GtkLabel>(window, "camera_problem");
  // A camera that cannot be used says why, over its (black) picture, once.
  area_->setOnCameraProblem([this](const std::string& reason) {
    gtk_label_set_text(cameraProblem_, ("The camera cannot be used: " + reason).c_str());
    gtk_widget_set_visible(GTK_WIDGET(cameraProblem_), true);
    area_->windowLayoutChanged();
  });
  area_->setOnChange([this] {
    applyStyle(area_->style());
    if (conversation_) showAttachments();
  });
  g_signal_connect(conversations_, "notify::selected", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                     auto* w = self(data);
                     // refreshConversationList() changes the selection itself; without this return
                     // it would open a conversation from within open().
                     if (w->updating_) return;
                     auto* item = GTK_STRING_OBJECT(gtk_drop_down_get_selected_item(w->conversations_));
                     // open() replaces the drop-down's model, which may free this item; the
                     // std::string made for the call is a copy, so the name stays valid
                     // throughout.
                     if (item) w->open(gtk_string_object_get_string(item), w->area_->style());
                   }),
                   this);
  // The one window: closing it ends the program, which then takes the window down.
  // (The application closes it itself as it ends.)
  g_signal_connect(window, "close-request", G_CALLBACK(+[](GtkWindow* w, gpointer) -> gboolean {
                     GtkApplication* owner = gtk_window_get_application(w);
                     // Without an application there is nothing to quit, and FALSE lets GTK close
                     // the window as usual. Otherwise TRUE keeps the window up, since quitting
                     // leads to its removal.
                     if (!owner) return FALSE;
                     g_application_quit(G_APPLICATION(owner));
                     return TRUE;
                   }),
                   nullptr);
}

ConversationWindow::~ConversationWindow() {
  // The area goes first because its destructor takes the tick callback off a widget of this
  // window; the window is destroyed once both helpers are gone.
  area_.reset();
  transcript_.reset();
  gtk_window_destroy(window_.get());
}

void ConversationWindow::addActions() {
  // The expanded action has a boolean state and no activate handler, so GLib answers a click by
  // asking for the opposite state, which lands in its change-state handler.
  const GActionEntry actions[] = {
      {"shoot",
       +[](GSimpleAction*, GVariant*, gpointer data) {
         if (!self(data)->area_->shoot())
           self(data)->tell("No Photo Taken", "The camera takes no photo now. Is the camera allowed and working?");
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"expanded",
       nullptr,
       nullptr,
       "false",
       +[](GSimpleAction* action, GVariant* state, gpointer data) {
         auto* w = self(data);
         // The state is stored before the updating_ check, because applyStyle() sends its own
         // changes through here too: they must move the switch but not present the extension
         // again.
         g_simple_action_set_state(action, state);
         if (w->updating_) return;
         auto style = g_variant_get_boolean(state) ? MSMessagesAppPresentationStyleExpanded
                                                   : MSMessagesAppPresentationStyleCompact;
         w->applyStyle(style);
         w->area_->present(w->conversation_, style);
       },
       {}},
      {"new-conversation",
       +[](GSimpleAction*, GVariant*, gpointer data) { self(data)->askForNewConversation(); },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window_.get()), actions, G_N_ELEMENTS(actions), this);
}

void ConversationWindow::setLayoutReport(std::filesystem::path file) {
  area_->setLayoutReport(std::move(file), [this] {
    graphene_rect_t box;
    // Without bounds an empty object is returned. Otherwise the surface offset is added below, so
    // that the switch's box has the same origin as the area's box in the report.
    if (!gtk_widget_compute_bounds(expanded_, GTK_WIDGET(window_.get()), &box)) return nlohmann::json::object();
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window_.get()), &sx, &sy);
    nlohmann::json controls = {{"expanded", {box.origin.x + sx, box.origin.y + sy, box.size.width, box.size.height}}};
    if (gtk_widget_get_visible(GTK_WIDGET(cameraProblem_))) controls["notice"] = gtk_label_get_text(cameraProblem_);
    return controls;
  });
}

void ConversationWindow::open(const std::string& name, MSMessagesAppPresentationStyle style) {
  name_ = name;
  // The name becomes a folder name, so it has to have passed problemWithName(), as one typed in
  // the dialog has.
  conversation_ = std::make_shared<messages::MSConversation>(conversationFolder(name));
  gtk_window_set_title(window_.get(), name.c_str());
  adw_window_title_set_title(title_, name.c_str());
  adw_window_title_set_subtitle(title_, conversation_->folder().c_str());
  refreshConversationList();
  applyStyle(style);
  area_->present(conversation_, style);
  // Forgets the count of the conversation shown before: going from one with 3 pictures to another
  // with 3 would otherwise look unchanged and leave the second page unwritten.
  pageShows_.reset();
  showAttachments();
}

void ConversationWindow::showAttachments() {
  auto attachments = conversation_->attachments();
  transcript_->show(attachments);
  // The conversation's page follows its pictures, written off the UI thread.
  if (pageShows_ == attachments.size() || attachments.empty()) return;
  // The count is taken before the list is moved into the task, and stands for a write that is
  // queued, not finished. The queue is serial, so writes land in order. The task holds no pointer
  // to the window and may run after it is gone.
  pageShows_ = attachments.size();
  pageWriter_->async([folder = conversation_->folder(), attachments = std::move(attachments)] {
    if (auto written = messages::writeConversationPage(folder, attachments); !written)
      foundation::Log::diagnostic("velora-messages: " + written.error().message);
  });
}

void ConversationWindow::applyStyle(MSMessagesAppPresentationStyle style) {
  bool expanded = style == MSMessagesAppPresentationStyleExpanded;
  updating_ = true;
  g_action_group_change_action_state(G_ACTION_GROUP(window_.get()), "expanded", g_variant_new_boolean(expanded));
  updating_ = false;
  gtk_widget_set_tooltip_text(expanded_, expanded ? "Compact" : "Expanded");
  // Expanded, the extension takes the window but a strip of the transcript; compact, it
  // keeps its height under the transcript.
  gtk_widget_set_vexpand(transcriptArea_, !expanded);
  // A request of -1 leaves the height to the widget. Compact gives the transcript -1 and the
  // extension 258; expanded gives the transcript 96 and the extension -1, and the half that
  // expands takes the remaining height.
  gtk_widget_set_size_request(transcriptArea_, -1, expanded ? kTranscriptStrip : -1);
  gtk_widget_set_vexpand(area_widget_, expanded);
  gtk_widget_set_size_request(area_widget_, -1, expanded ? -1 : kCompactHeight);
}

void ConversationWindow::refreshConversationList() {
  auto names = conversationNames();
  // The shown conversation may not be listed, for instance when its folder does not exist; it is
  // then added at the end, so the search for its index below cannot fail.
  if (std::find(names.begin(), names.end(), name_) == names.end()) names.push_back(name_);
  std::vector<const char*> texts;
  for (const auto& n : names) texts.push_back(n.c_str());
  texts.push_back(nullptr);
  // Setting a model already selects an item, so the flag covers both calls; otherwise the first
  // name in the list could be opened in passing.
  updating_ = true;
  auto list = velora_gtk::Owned<GtkStringList>::adopt(gtk_string_list_new(texts.data()));
  gtk_drop_down_set_model(conversations_, G_LIST_MODEL(list.get()));
  auto at = std::find(names.begin(), names.end(), name_) - names.begin();
  gtk_drop_down_set_selected(conversations_, static_cast<guint>(at));
  updating_ = false;
}

void ConversationWindow::tell(const std::string& heading, const std::string& body) {
  GtkWidget* message = adw_message_dialog_new(window_.get(), heading.c_str(), body.c_str());
  adw_message_dialog_add_response(ADW_MESSAGE_DIALOG(message), "close", "Close");
  gtk_window_present(GTK_WINDOW(message));
}

void ConversationWindow::askForNewConversation() {
  auto builder = velora_gtk::Owned<GtkBuilder>::adopt(
      gtk_builder_new_from_resource("/org/velora/Messages/NewConversationDialog.ui"));
  auto* dialog = ADW_MESSAGE_DIALOG(gtk_builder_get_object(builder.get(), "dialog"));
  auto* entry = GTK_EDITABLE(gtk_builder_get_object(builder.get(), "name"));
  gtk_window_set_transient_for(GTK_WINDOW(dialog), window_.get());
  // Stored as a plain pointer with no reference taken, so that the response handler, which gets
  // only the dialog and this window, can reach the field.
  g_object_set_data(G_OBJECT(dialog), "entry", entry);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](AdwMessageDialog* d, const char* response, gpointer data) {
                     // Closing the dialog also arrives here as a response; anything but "start"
                     // leaves the shown conversation as it is.
                     if (g_strcmp0(response, "start") != 0) return;
                     auto* w = self(data);
                     auto* field = GTK_EDITABLE(g_object_get_data(G_OBJECT(d), "entry"));
                     std::string name = gtk_editable_get_text(field);
                     if (auto problem = problemWithName(name)) {
                       w->tell("No Such Conversation", *problem);
                       return;
                     }
                     w->open(name, w->area_->style());
                   }),
                   this);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace velora_messages
