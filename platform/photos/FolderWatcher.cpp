#include "photos/FolderWatcher.h"

#include <gio/gio.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/Owned.h"
#include "foundation/Paths.h"
#include "photos/FolderIdentity.h"
#include "photos/ImportLock.h"

namespace photos {

namespace fs = std::filesystem;

// Everything below the public members is touched only on the watcher's thread (or in start()
// and the destructor, while that thread is not running).
struct FolderWatcher::State {
  std::shared_ptr<Library> library;
  fs::path folder;
  FolderIdentity identity;  // of `folder` at the start: the folder watched, whatever its name names later
  Options options;
  Update onUpdate;

  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  std::thread thread;
  std::atomic<std::size_t> watched{0};

  std::map<std::string, foundation::Owned<GFileMonitor>> monitors;  // by folder path
  GSource* settleTimer = nullptr;
  bool foldersChanged = false;

  ~State() {
    stopWatching();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  void stopWatching() {
    for (auto& [path, monitor] : monitors) g_file_monitor_cancel(monitor.get());
    monitors.clear();
    if (settleTimer) {
      g_source_destroy(settleTimer);
      g_source_unref(settleTimer);
      settleTimer = nullptr;
    }
  }

  // The library's own files change with every update; they are not news.
  bool isLibraryFile(const fs::path& path) const {
    std::string name = path.filename().string();
    fs::path derivatives = library->derivativesFolder();
    bool inDerivatives = path == derivatives || foundation::isInside(path, derivatives);
    return inDerivatives || (path.parent_path() == library->folder() &&
                             (name.rfind(Library::kIndexName, 0) == 0 || name == std::string(ImportLock::kFileName)));
  }

  // REQUIRES: the context is this thread's default, so the monitors report to it.
  foundation::Status watch(const fs::path& path) {
    auto file = foundation::Owned<GFile>::adopt(g_file_new_for_path(path.c_str()));
    GError* error = nullptr;
    auto monitor = foundation::Owned<GFileMonitor>::adopt(
        g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &error));
    if (!monitor) {
      std::string message = error ? error->message : "unknown error";
      g_clear_error(&error);
      return foundation::Error{"cannot watch " + path.string() + ": " + message};
    }
    g_signal_connect(monitor.get(), "changed", G_CALLBACK(&State::changed), this);
    monitors.emplace(path.string(), std::move(monitor));
    return foundation::okStatus();
  }

  // Brings the monitors in line with the folders there are now. Folders that cannot be
  // watched are left out (their photos are still imported at the next update).
  foundation::Status rescanFolders() {
    std::set<std::string> present{folder.string()};
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
      if (isLibraryFile(it->path())) {
        it.disable_recursion_pending();
        continue;
      }
      present.insert(it->path().string());
    }
    for (auto it = monitors.begin(); it != monitors.end();) {
      if (present.count(it->first)) {
        ++it;
        continue;
      }
      g_file_monitor_cancel(it->second.get());
      it = monitors.erase(it);
    }
    foundation::Status status = foundation::okStatus();
    for (const auto& path : present)
      if (!monitors.count(path))
        if (auto watched = watch(path); !watched && path == folder.string()) status = watched;
    watched = monitors.size();
    return status;
  }

  void update() {
    // Monitors and imports go by name; a name that has come to mean another folder (or a
    // link) is neither watched nor imported, and the library keeps what it had.
    if (auto same = checkSameFolder(folder, identity); !same) {
      if (onUpdate) onUpdate(same.error());
      return;
    }
    if (foldersChanged) {
      foldersChanged = false;
      (void)rescanFolders();
    }
    ImportOptions import = options.import;
    import.waitForOtherImport = true;
    import.sameFolder = identity;
    auto summary = importFolder(*library, folder, import);
    if (onUpdate) onUpdate(summary);
  }

  static gboolean settled(gpointer data) {
    auto* self = static_cast<State*>(data);
    g_source_unref(self->settleTimer);
    self->settleTimer = nullptr;
    self->update();
    return G_SOURCE_REMOVE;
  }

  static void changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
    auto* self = static_cast<State*>(data);
    char* path = g_file_get_path(file);
    bool ours = path && self->isLibraryFile(path);
    g_free(path);
    (void)other;
    if (ours) return;
    switch (event) {
      case G_FILE_MONITOR_EVENT_CREATED:
      case G_FILE_MONITOR_EVENT_DELETED:
      case G_FILE_MONITOR_EVENT_MOVED_IN:
      case G_FILE_MONITOR_EVENT_MOVED_OUT:
      case G_FILE_MONITOR_EVENT_RENAMED:
        // A folder may have come or gone: the monitors are brought in line before the update.
        self->foldersChanged = true;
        break;
      case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
      case G_FILE_MONITOR_EVENT_CHANGED:
      case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
        break;
      default:
        return;
    }
    // Each change starts the quiet time again.
    if (self->settleTimer) {
      g_source_destroy(self->settleTimer);
      g_source_unref(self->settleTimer);
    }
    self->settleTimer = g_timeout_source_new(static_cast<guint>(self->options.settle.count()));
    g_source_set_callback(self->settleTimer, &State::settled, self, nullptr);
    g_source_attach(self->settleTimer, self->context);
  }

  void run() {
    g_main_context_push_thread_default(context);
    update();
    g_main_loop_run(loop);
    stopWatching();
    g_main_context_pop_thread_default(context);
  }
};

FolderWatcher::FolderWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

foundation::Result<std::unique_ptr<FolderWatcher>> FolderWatcher::start(std::shared_ptr<Library> library,
                                                                        const fs::path& folder, const Options& options,
                                                                        Update onUpdate) {
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec).lexically_normal();
  if (!absolute.empty() && absolute.filename().empty()) absolute = absolute.parent_path();
  auto identity = identifyFolder(absolute);
  if (ec || !identity) return foundation::Error{"nothing to watch: " + folder.string() + " is not a folder"};
  if (auto allowed = library->readOnlyReason(); !allowed.empty())
    return foundation::Error{"cannot keep the photo library " + library->folder().string() + " current: " + allowed};

  auto state = std::make_unique<State>();
  state->library = std::move(library);
  state->folder = absolute;
  state->identity = *identity;
  state->options = options;
  state->onUpdate = std::move(onUpdate);
  // The monitors report to the context that is the thread's default when they are made.
  g_main_context_push_thread_default(state->context);
  auto watched = state->rescanFolders();
  g_main_context_pop_thread_default(state->context);
  if (!watched) return watched.error();
  state->thread = std::thread([raw = state.get()] { raw->run(); });
  return std::unique_ptr<FolderWatcher>(new FolderWatcher(std::move(state)));
}

FolderWatcher::~FolderWatcher() {
  // Quits from inside the loop, so a quit sent before the loop runs is not lost.
  GSource* quit = g_idle_source_new();
  g_source_set_callback(
      quit,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      state_->loop, nullptr);
  g_source_attach(quit, state_->context);
  g_source_unref(quit);
  state_->thread.join();
}

std::size_t FolderWatcher::watchedFolders() const { return state_->watched.load(); }

}  // namespace photos
