/*
 * Shows a library's images as a grid of checkable thumbnails and stores the checked ones as the
 * limited-access selection. Opening the dialog starts a background read, whose result fills a list
 * store with one object per image; cells bind to these objects while they show them, and
 * thumbnails are held only that long. Done collects the photos whose check differs from the start,
 * writes them and then the status on a worker, destroys the dialog and calls the callback. Leaving
 * before Done cancels the read and calls nothing.
 */
#include "PhotoPickerDialog.h"

#include <adwaita.h>

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "gtk/Background.h"
#include "gtk/Owned.h"
#include "gtk/PictureLoader.h"
#include "gtk/Texture.h"
#include "photos/Library.h"

extern "C" void photo_picker_register_resource(void);

using velora_gtk::Owned;

// ---- One photo of the grid: what the library says of it, whether it is checked, and its
// thumbnail while a cell shows it. UI thread only.

G_DECLARE_FINAL_TYPE(VeloraPickerPhoto, velora_picker_photo, VELORA, PICKER_PHOTO, GObject)

struct PhotoState {
  // The photo's key in the library: matched against the stored selection when listing, and handed
  // back with each change when storing.
  std::string identifier;
  std::string derivative;  // the thumbnail's source; empty when the asset has none
  std::string name;        // the original's file name
  bool selected = false;
  // What the library held when it was listed; Done stores a photo only if `selected` differs from
  // this.
  bool selectedAtStart = false;
  Owned<GdkPaintable> thumbnail;  // until loaded, and again once no cell shows the photo: none
  // Being set also marks a decode as under way, which keeps loadThumbnail from starting a second
  // one.
  Owned<GCancellable> loading;    // while a thumbnail is being decoded
};

// GObject allocates the instance as plain zeroed memory and runs no C++ constructors, so the
// members that need them live in a separate state, made in init and deleted in finalize.
struct _VeloraPickerPhoto {
  GObject parent_instance;
  PhotoState* state;
};

G_DEFINE_FINAL_TYPE(VeloraPickerPhoto, velora_picker_photo, G_TYPE_OBJECT)

namespace {
// Property ids start at 1 because GObject reserves 0. kPropCount is therefore 3 for two
// properties, and slot 0 of the array stays null.
enum { kPropSelected = 1, kPropThumbnail, kPropCount };
GParamSpec* photoProperties[kPropCount];

// No cell shows the photo any more: its decode is not needed and its pixels go.
void dropThumbnail(PhotoState& photo) {
  // Cancelled before the reference is let go, as the loader may still be using it. With both
  // members empty, the next bind can start a new decode.
  if (photo.loading) g_cancellable_cancel(photo.loading.get());
  photo.loading.reset();
  photo.thumbnail.reset();
}
}  // namespace

static void velora_picker_photo_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  PhotoState& photo = *VELORA_PICKER_PHOTO(object)->state;
  if (id == kPropSelected)
    g_value_set_boolean(value, photo.selected);
  else if (id == kPropThumbnail)
    g_value_set_object(value, photo.thumbnail.get());
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

static void velora_picker_photo_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  PhotoState& photo = *VELORA_PICKER_PHOTO(object)->state;
  if (id != kPropSelected) {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    return;
  }
  bool selected = g_value_get_boolean(value);
  if (selected == photo.selected) return;
  photo.selected = selected;
  g_object_notify_by_pspec(object, photoProperties[kPropSelected]);
}

// Dispose may run more than once, which dropThumbnail allows because it leaves both members empty.
// The state itself stays until finalize, since the properties can still be read in between.
static void velora_picker_photo_dispose(GObject* object) {
  dropThumbnail(*VELORA_PICKER_PHOTO(object)->state);
  G_OBJECT_CLASS(velora_picker_photo_parent_class)->dispose(object);
}

static void velora_picker_photo_finalize(GObject* object) {
  delete VELORA_PICKER_PHOTO(object)->state;
  G_OBJECT_CLASS(velora_picker_photo_parent_class)->finalize(object);
}

static void velora_picker_photo_class_init(VeloraPickerPhotoClass* klass) {
  auto* objects = G_OBJECT_CLASS(klass);
  objects->get_property = velora_picker_photo_get_property;
  objects->set_property = velora_picker_photo_set_property;
  objects->dispose = velora_picker_photo_dispose;
  objects->finalize = velora_picker_photo_finalize;
  photoProperties[kPropSelected] = g_param_spec_boolean("selected", nullptr, nullptr, FALSE,
                                                        GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  // Read-only from outside: loadThumbnail sets the picture in the state and sends the notification
  // itself.
  photoProperties[kPropThumbnail] = g_param_spec_object("thumbnail", nullptr, nullptr, GDK_TYPE_PAINTABLE,
                                                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_properties(objects, kPropCount, photoProperties);
}

static void velora_picker_photo_init(VeloraPickerPhoto* photo) { photo->state = new PhotoState; }

namespace {

// Sets both flags directly in the state, without a notification, so whoever lists the photo has to
// count an initially checked one itself.
Owned<VeloraPickerPhoto> newPhoto(const photos::AssetRecord& asset, bool selected) {
  auto photo =
      Owned<VeloraPickerPhoto>::adopt(VELORA_PICKER_PHOTO(g_object_new(velora_picker_photo_get_type(), nullptr)));
  PhotoState& state = *photo.get()->state;
  state.identifier = asset.localIdentifier;
  state.derivative = asset.derivativePath;
  // Only the last path component is kept: "trips/beach.jpg" gives "beach.jpg", used as the cell's
  // tooltip and the check's spoken label.
  state.name = std::filesystem::path(asset.originalPath).filename().string();
  state.selected = state.selectedAtStart = selected;
  return photo;
}

PhotoState& stateOf(gpointer photo) { return *VELORA_PICKER_PHOTO(photo)->state; }

// Starts decoding the photo's thumbnail, fitted into `side` pixels, unless it is there or coming.
void loadThumbnail(VeloraPickerPhoto* photo, int side) {
  PhotoState& state = *photo->state;
  if (state.thumbnail || state.loading || state.derivative.empty()) return;
  state.loading = Owned<GCancellable>::adopt(g_cancellable_new());
  // The callback holds a reference, so the photo and its state are still there when the decode
  // ends, even if the list has let the photo go.
  auto kept = Owned<VeloraPickerPhoto>::ref(photo);
  // A failed decode is only logged and leaves the cell without a picture. Since `loading` is
  // cleared first, binding the photo again makes another attempt.
  velora_gtk::loadPicture({state.derivative, side, side}, state.loading.get(),
                          [kept](foundation::Result<imaging::Image> picture) {
                            PhotoState& shown = *kept.get()->state;
                            shown.loading.reset();
                            if (!picture) return foundation::Log::diagnostic(picture.error().message);
                            auto texture = velora_gtk::textureOf(**picture);
                            shown.thumbnail = Owned<GdkPaintable>::adopt(GDK_PAINTABLE(texture.release()));
                            g_object_notify_by_pspec(G_OBJECT(kept.get()), photoProperties[kPropThumbnail]);
                          });
}

constexpr int kThumbnailSide = 112;  // points

}  // namespace

// ---- The dialog.

G_DECLARE_FINAL_TYPE(VeloraPhotoPickerDialog, velora_photo_picker_dialog, VELORA, PHOTO_PICKER_DIALOG, AdwWindow)

struct PickerState {
  std::filesystem::path folder;
  std::function<void(const std::string&)> answered;
  Owned<GListStore> photos = Owned<GListStore>::adopt(g_list_store_new(velora_picker_photo_get_type()));
  // Cancelled in dispose to call off the library read, whose callback holds the dialog as a plain
  // pointer.
  Owned<GCancellable> closing = Owned<GCancellable>::adopt(g_cancellable_new());
  std::size_t selectedCount = 0;
  // Done does nothing until this is set, so a read that failed or is still running cannot end in a
  // stored status.
  bool read = false;  // the library's photos are listed
  // Set by Done and not cleared again: the dialog ends with the storing. Until then it blocks a
  // second Done, the cancel action and the window's close request.
  bool storing = false;
};

// The four widgets belong to the template: init_template fills them in, and disposing the template
// clears them.
struct _VeloraPhotoPickerDialog {
  AdwWindow parent_instance;
  AdwWindowTitle* heading;
  GtkStack* pages;
  GtkGridView* grid;
  AdwStatusPage* problem;
  PickerState* state;
};

G_DEFINE_FINAL_TYPE(VeloraPhotoPickerDialog, velora_photo_picker_dialog, ADW_TYPE_WINDOW)

namespace {

void showCount(VeloraPhotoPickerDialog* dialog) {
  std::size_t all = g_list_model_get_n_items(G_LIST_MODEL(dialog->state->photos.get()));
  std::string text = std::to_string(dialog->state->selectedCount) + " of " + std::to_string(all) + " selected";
  adw_window_title_set_subtitle(dialog->heading, text.c_str());
}

void showProblem(VeloraPhotoPickerDialog* dialog, const char* title, const std::string& message) {
  adw_status_page_set_title(dialog->problem, title);
  adw_status_page_set_description(dialog->problem, message.c_str());
  gtk_stack_set_visible_child_name(dialog->pages, "problem");
}

// -- The grid's cells: the thumbnail with the check on its corner.

void setUpCell(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  // Builds an empty cell that the grid reuses for many photos. Nothing here may depend on a photo;
  // that part belongs to bindCell and is undone by unbindCell.
  GtkWidget* picture = gtk_picture_new();
  gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_COVER);
  gtk_widget_set_size_request(picture, kThumbnailSide, kThumbnailSide);
  GtkWidget* check = gtk_check_button_new();
  gtk_widget_set_halign(check, GTK_ALIGN_END);
  gtk_widget_set_valign(check, GTK_ALIGN_START);
  gtk_widget_set_margin_top(check, 4);
  gtk_widget_set_margin_end(check, 4);
  gtk_widget_add_css_class(check, "selection-mode");
  GtkWidget* cell = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(cell), picture);
  // bindCell finds the check as the overlay's last child and the picture as its main child, so
  // another overlay added after this one would break that lookup.
  gtk_overlay_add_overlay(GTK_OVERLAY(cell), check);
  gtk_widget_add_css_class(cell, "card");
  // Clips the picture to the rounded corners of the card style.
  gtk_widget_set_overflow(cell, GTK_OVERFLOW_HIDDEN);
  gtk_list_item_set_child(item, cell);
}

void showThumbnail(VeloraPickerPhoto* photo, GParamSpec*, gpointer picture) {
  gtk_picture_set_paintable(GTK_PICTURE(picture), stateOf(photo).thumbnail.get());
}

void bindCell(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  auto* photo = VELORA_PICKER_PHOTO(gtk_list_item_get_item(item));
  GtkWidget* cell = gtk_list_item_get_child(item);
  GtkWidget* picture = gtk_overlay_get_child(GTK_OVERLAY(cell));
  GtkWidget* check = gtk_widget_get_last_child(cell);
  // The photo is the source, so SYNC_CREATE first gives the reused check this photo's value;
  // afterwards clicks on the check travel back to the photo.
  GBinding* binding = g_object_bind_property(photo, "selected", check, "active",
                                             GBindingFlags(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
  // Stored without a reference, just so that unbindCell can find the binding and end it.
  g_object_set_data(G_OBJECT(item), "binding", binding);
  // Tied to the picture's lifetime: should the widget go first, GObject drops the handler. The
  // line after it shows the present value, as the signal reports only later changes.
  g_signal_connect_object(photo, "notify::thumbnail", G_CALLBACK(showThumbnail), picture, GConnectFlags(0));
  gtk_picture_set_paintable(GTK_PICTURE(picture), stateOf(photo).thumbnail.get());
  const char* name = stateOf(photo).name.c_str();
  gtk_accessible_update_property(GTK_ACCESSIBLE(check), GTK_ACCESSIBLE_PROPERTY_LABEL, name, -1);
  gtk_widget_set_tooltip_text(cell, name);
  // The size is in device pixels: 112 points at scale factor 2 ask for a picture fitted into 224 x
  // 224.
  loadThumbnail(photo, kThumbnailSide * gtk_widget_get_scale_factor(cell));
}

void unbindCell(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  auto* photo = VELORA_PICKER_PHOTO(gtk_list_item_get_item(item));
  GtkWidget* cell = gtk_list_item_get_child(item);
  GtkWidget* picture = gtk_overlay_get_child(GTK_OVERLAY(cell));
  // The binding must end before the cell is reused, or the old photo would go on following the
  // check. Stealing the data first leaves no pointer to a binding that unbinding may free.
  if (auto* binding = static_cast<GBinding*>(g_object_steal_data(G_OBJECT(item), "binding"))) g_binding_unbind(binding);
  // Matched by function and picture, so the photo's other handlers, such as the one that counts
  // the selection, stay connected.
  g_signal_handlers_disconnect_by_func(photo, reinterpret_cast<gpointer>(showThumbnail), picture);
  // The picture widget holds its own reference to the texture; without clearing it, dropThumbnail
  // could not free the pixels.
  gtk_picture_set_paintable(GTK_PICTURE(picture), nullptr);
  dropThumbnail(stateOf(photo));
}

// A click on a photo, or Enter, checks or unchecks it.
void toggleAt(GtkGridView* grid, guint position, gpointer) {
  // The model returns a new reference, hence the adopt, or null for a position past its end, hence
  // the test below.
  auto photo = Owned<VeloraPickerPhoto>::adopt(
      VELORA_PICKER_PHOTO(g_list_model_get_item(G_LIST_MODEL(gtk_grid_view_get_model(grid)), position)));
  // Goes through the property rather than the state, so that the bound check and the count both
  // follow.
  if (photo) g_object_set(photo.get(), "selected", !stateOf(photo.get()).selected, nullptr);
}

void countSelection(VeloraPickerPhoto* photo, GParamSpec*, gpointer data) {
  auto* dialog = VELORA_PHOTO_PICKER_DIALOG(data);
  std::size_t& count = dialog->state->selectedCount;
  // Adjusts the count by one from the photo's new value instead of walking the list: with 3
  // checked, unchecking one gives 2. The test for zero keeps the unsigned count from wrapping
  // around.
  count = stateOf(photo).selected ? count + 1 : (count ? count - 1 : 0);
  showCount(dialog);
}

// -- Reading the library, on a worker.

struct LibraryPhotos {
  foundation::Result<std::vector<photos::AssetRecord>> assets;
  std::unordered_set<std::string> chosen;  // the limited-access selection
};

LibraryPhotos readLibrary(const std::filesystem::path& folder) {
  auto library = photos::Library::open(folder, photos::Library::OpenMode::existing);
  // A failure to open travels in `assets`, so showPhotos handles it just like a failed listing.
  if (!library) return {library.error(), {}};
  photos::AssetQuery query;
  query.mediaType = photos::PHAssetMediaTypeImage;
  LibraryPhotos read{(*library)->assets(query), {}};
  // The same query narrowed to the stored selection, so both lists cover images only; its
  // identifiers decide which checks start out set.
  query.onlyLimitedSelection = true;
  if (auto selected = (*library)->assets(query))
    for (auto& asset : *selected) read.chosen.insert(std::move(asset.localIdentifier));
  return read;
}

void showPhotos(VeloraPhotoPickerDialog* dialog, const LibraryPhotos& read) {
  if (!read.assets)
    return showProblem(dialog, "The Photos Could Not Be Read",
                       "The library’s photos could not be listed: " + read.assets.error().message);
  const auto& assets = *read.assets;
  // Set before the test for an empty library, so Done also works there: it has no changes to write
  // and stores just the status.
  dialog->state->read = true;
  if (assets.empty())
    return showProblem(dialog, "No Photos", "The library holds no photos yet. Import a folder first.");
  // `made` owns the new photos until the store has taken its own references; `items` is the plain
  // pointer array that the splice needs.
  std::vector<Owned<VeloraPickerPhoto>> made;
  std::vector<gpointer> items;
  made.reserve(assets.size());
  items.reserve(assets.size());
  for (const auto& asset : assets) {
    made.push_back(newPhoto(asset, read.chosen.count(asset.localIdentifier) > 0));
    items.push_back(made.back().get());
    g_signal_connect_object(made.back().get(), "notify::selected", G_CALLBACK(countSelection), dialog,
                            GConnectFlags(0));
    // The handler above hears only later changes, so photos that start out checked are counted
    // here.
    if (stateOf(made.back().get()).selected) ++dialog->state->selectedCount;
  }
  // One splice inserts everything with a single change signal, where appending one by one would
  // have the grid update for each photo.
  g_list_store_splice(dialog->state->photos.get(), 0, 0, items.data(), static_cast<guint>(items.size()));
  showCount(dialog);
  gtk_stack_set_visible_child_name(dialog->pages, "photos");
  gtk_widget_grab_focus(GTK_WIDGET(dialog->grid));
}

// -- Storing the selection, on a worker.

// What went wrong, for the person; empty when all went well.
std::string storeSelection(const std::filesystem::path& folder,
                           const std::vector<std::pair<std::string, bool>>& changes /* identifier, checked */) {
  auto library = photos::Library::open(folder, photos::Library::OpenMode::existing);
  if (!library) return "The selection was not stored: " + library.error().message;
  // The first failure returns at once, leaving the later changes and the status unwritten.
  for (const auto& [identifier, checked] : changes)
    if (auto set = (*library)->setLimitedSelection(identifier, checked); !set)
      return "The selection was not stored: " + set.error().message;
  // Comes last, so limited access is recorded only after each change went through. It is stored
  // even when `changes` is empty: Done with untouched checks still answers the question.
  if (auto stored = (*library)->setAuthorizationStatus(4); !stored)
    return "Photo access was not stored: " + stored.error().message;
  return "";
}

void done(GtkWidget* widget, const char*, GVariant*) {
  auto* dialog = VELORA_PHOTO_PICKER_DIALOG(widget);
  PickerState* state = dialog->state;
  if (state->storing || !state->read) return;
  state->storing = true;
  std::vector<std::pair<std::string, bool>> changes;
  GListModel* photos = G_LIST_MODEL(state->photos.get());
  for (guint i = 0, n = g_list_model_get_n_items(photos); i < n; ++i) {
    auto photo = Owned<VeloraPickerPhoto>::adopt(VELORA_PICKER_PHOTO(g_list_model_get_item(photos, i)));
    const PhotoState& shown = stateOf(photo.get());
    // A photo unchecked and then checked again equals its starting value and is left out, so the
    // worker writes only real differences.
    if (shown.selected != shown.selectedAtStart) changes.emplace_back(shown.identifier, shown.selected);
  }
  gtk_widget_set_sensitive(GTK_WIDGET(dialog), FALSE);
  // Not cancellable: once Done is clicked the selection is stored, and the dialog stays (it
  // refuses to close meanwhile) until it is.
  velora_gtk::runInBackground(
      nullptr, [folder = state->folder, changes = std::move(changes)] { return storeSelection(folder, changes); },
      [dialog](std::string message) {
        // Taken out before the window is destroyed, because that can finalize the dialog and
        // delete the state holding the callback.
        auto answered = std::move(dialog->state->answered);
        // Destroying a window does not emit "close-request", so the handler that refuses to close
        // while storing does not stand in the way here.
        gtk_window_destroy(GTK_WINDOW(dialog));
        if (answered) answered(message);
      });
}

void cancel(GtkWidget* widget, const char*, GVariant*) {
  // For the same reason this has to test `storing` itself. The callback is not called, so
  // cancelling leaves the library's status as it was.
  if (!VELORA_PHOTO_PICKER_DIALOG(widget)->state->storing) gtk_window_destroy(GTK_WINDOW(widget));
}

}  // namespace

static void velora_photo_picker_dialog_dispose(GObject* object) {
  auto* dialog = VELORA_PHOTO_PICKER_DIALOG(object);
  // Comes before the template's widgets are taken down, as the result of the read would otherwise
  // be shown in widgets that no longer exist.
  g_cancellable_cancel(dialog->state->closing.get());
  gtk_widget_dispose_template(GTK_WIDGET(dialog), velora_photo_picker_dialog_get_type());
  G_OBJECT_CLASS(velora_photo_picker_dialog_parent_class)->dispose(object);
}

static void velora_photo_picker_dialog_finalize(GObject* object) {
  delete VELORA_PHOTO_PICKER_DIALOG(object)->state;
  G_OBJECT_CLASS(velora_photo_picker_dialog_parent_class)->finalize(object);
}

static void velora_photo_picker_dialog_class_init(VeloraPhotoPickerDialogClass* klass) {
  // Has to come first: the style sheet and the template below are both looked up by path in this
  // resource.
  photo_picker_register_resource();
  // The checks' style, for every picker on the display (it names the picker's grid only).
  auto style = Owned<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_resource(style.get(), "/org/velora/Widgets/picker/PhotoPickerDialog.css");
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(style.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  G_OBJECT_CLASS(klass)->dispose = velora_photo_picker_dialog_dispose;
  G_OBJECT_CLASS(klass)->finalize = velora_photo_picker_dialog_finalize;
  auto* widgets = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_template_from_resource(widgets, "/org/velora/Widgets/picker/PhotoPickerDialog.ui");
  // Each name must match both an id in the template and a field of the instance struct.
  gtk_widget_class_bind_template_child(widgets, VeloraPhotoPickerDialog, heading);
  gtk_widget_class_bind_template_child(widgets, VeloraPhotoPickerDialog, pages);
  gtk_widget_class_bind_template_child(widgets, VeloraPhotoPickerDialog, grid);
  gtk_widget_class_bind_template_child(widgets, VeloraPhotoPickerDialog, problem);
  // The dialog's actions and their keys, together.
  gtk_widget_class_install_action(widgets, "picker.done", nullptr, done);
  gtk_widget_class_install_action(widgets, "picker.cancel", nullptr, cancel);
  // Done needs Control because plain Enter in the grid toggles the focused photo. The keypad's
  // Enter is a key of its own and gets its own binding.
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_Return, GDK_CONTROL_MASK, "picker.done", nullptr);
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_KP_Enter, GDK_CONTROL_MASK, "picker.done", nullptr);
  gtk_widget_class_add_binding_action(widgets, GDK_KEY_Escape, GdkModifierType(0), "picker.cancel", nullptr);
}

static void velora_photo_picker_dialog_init(VeloraPhotoPickerDialog* dialog) {
  // Made before anything else, since the grid's model below is built on the state's list store.
  dialog->state = new PickerState;
  gtk_widget_init_template(GTK_WIDGET(dialog));
  auto factory = Owned<GtkListItemFactory>::adopt(gtk_signal_list_item_factory_new());
  g_signal_connect(factory.get(), "setup", G_CALLBACK(setUpCell), nullptr);
  g_signal_connect(factory.get(), "bind", G_CALLBACK(bindCell), nullptr);
  g_signal_connect(factory.get(), "unbind", G_CALLBACK(unbindCell), nullptr);
  gtk_grid_view_set_factory(dialog->grid, factory.get());
  // The grid keeps no selection of its own; what is chosen lives in each photo's "selected"
  // property.
  auto selection = Owned<GtkNoSelection>::adopt(
      gtk_no_selection_new(G_LIST_MODEL(g_object_ref(dialog->state->photos.get()))));  // takes the reference
  gtk_grid_view_set_model(dialog->grid, GTK_SELECTION_MODEL(selection.get()));
  g_signal_connect(dialog->grid, "activate", G_CALLBACK(toggleAt), nullptr);
  // While the selection is being stored the dialog stays.
  g_signal_connect(dialog, "close-request", G_CALLBACK(+[](GtkWindow* shown, gpointer) -> gboolean {
                     return VELORA_PHOTO_PICKER_DIALOG(shown)->state->storing;
                   }),
                   nullptr);
}

namespace board {

void pickPhotos(GtkWindow* parent, const std::filesystem::path& folder,
                std::function<void(const std::string& message)> answered) {
  // GTK itself holds a reference to a toplevel window until it is destroyed, so no owner is kept
  // here.
  auto* dialog = VELORA_PHOTO_PICKER_DIALOG(g_object_new(velora_photo_picker_dialog_get_type(), nullptr));
  dialog->state->folder = folder;
  dialog->state->answered = std::move(answered);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_present(GTK_WINDOW(dialog));
  // Started after the window is presented, so a slow library does not delay its appearance. The
  // folder is captured by value because the caller's reference may be gone when the worker runs.
  velora_gtk::runInBackground(
      dialog->state->closing.get(), [folder] { return readLibrary(folder); },
      [dialog](LibraryPhotos read) { showPhotos(dialog, read); });
}

}  // namespace board
