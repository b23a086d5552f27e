#include "LibraryWatch.h"

#include "Timers.h"
#include "gtk/Owned.h"
#include "photos/Library.h"

namespace board {

// What the widgets can tell apart in a library (of external linkage: the watch's shared state
// holds one).
struct LibrarySignature {
  photos::LibraryStats stats;
  bool operator==(const LibrarySignature& other) const {
    const auto& a = stats;
    const auto& b = other.stats;
    return a.images == b.images && a.videos == b.videos && a.selfPortraits == b.selfPortraits &&
           a.depthEffect == b.depthEffect && a.longExposures == b.longExposures &&
           a.limitedSelection == b.limitedSelection && a.bytes == b.bytes &&
           a.authorizationStatus == b.authorizationStatus;
  }
};

namespace {
// How long a burst of writes to the index may go on before the library is read.
constexpr double kSettleSeconds = 0.25;

std::optional<LibrarySignature> readSignature(const std::filesystem::path& folder) {
  auto library = photos::Library::open(folder, photos::Library::OpenMode::existingUnchecked);
  if (!library) return std::nullopt;
  auto stats = (*library)->stats();
  if (!stats) return std::nullopt;
  return LibrarySignature{*stats};
}

bool isIndex(GFile* file) {
  char* name = g_file_get_basename(file);
  std::string base = name ? name : "";
  g_free(name);
  return base.rfind(photos::Library::kIndexName, 0) == 0 && base.find("-shm") == std::string::npos;
}
}  // namespace

struct LibraryWatch::Shared {
  LibraryWatch* watch = nullptr;  // null once the watch is gone
  bool reading = false;
  bool again = false;                    // a change came while reading
  bool primed = false;                   // the first reading, the state changes are told against, is in
  std::optional<LibrarySignature> last;  // what the last reading found (none: no library to read)
};

namespace {
// One reading of the library: the folder in, its signature out.
struct Reading {
  std::shared_ptr<LibraryWatch::Shared> shared;
  std::filesystem::path folder;
  std::optional<LibrarySignature> signature;
};
}  // namespace

LibraryWatch::LibraryWatch(std::filesystem::path folder, std::function<void()> changed)
    : folder_(std::move(folder)), changed_(std::move(changed)), shared_(std::make_shared<Shared>()) {
  shared_->watch = this;
  auto directory = velora_gtk::Owned<GFile>::adopt(g_file_new_for_path(folder_.c_str()));
  monitor_ = velora_gtk::Owned<GFileMonitor>::adopt(
      g_file_monitor_directory(directory.get(), G_FILE_MONITOR_NONE, nullptr, nullptr));
  if (monitor_) g_signal_connect(monitor_.get(), "changed", G_CALLBACK(&LibraryWatch::fileChanged), this);
  look();
}

LibraryWatch::~LibraryWatch() {
  shared_->watch = nullptr;
  cancelTimer(settle_);
  if (monitor_) {
    g_signal_handlers_disconnect_by_data(monitor_.get(), this);
    g_file_monitor_cancel(monitor_.get());
  }
}

void LibraryWatch::fileChanged(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer self) {
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED || !isIndex(file)) return;
  auto* watch = static_cast<LibraryWatch*>(self);
  cancelTimer(watch->settle_);
  watch->settle_ = startTimer(kSettleSeconds, [watch] {
    watch->settle_ = 0;
    watch->look();
  });
}

// Reads the library on one of GLib's worker threads; the result is compared on the UI thread.
void LibraryWatch::look() {
  if (shared_->reading) {
    shared_->again = true;
    return;
  }
  shared_->reading = true;
  auto task = velora_gtk::Owned<GTask>::adopt(g_task_new(nullptr, nullptr, &LibraryWatch::read, nullptr));
  g_task_set_task_data(task.get(), new Reading{shared_, folder_, std::nullopt},
                       [](gpointer data) { delete static_cast<Reading*>(data); });
  g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer data, GCancellable*) {
    auto* reading = static_cast<Reading*>(data);
    reading->signature = readSignature(reading->folder);
    g_task_return_boolean(running, TRUE);
  });
}

void LibraryWatch::read(GObject*, GAsyncResult* result, gpointer) {
  auto* reading = static_cast<Reading*>(g_task_get_task_data(G_TASK(result)));
  Shared& state = *reading->shared;
  state.reading = false;
  bool differs = !state.primed || reading->signature != state.last;
  bool tell = state.primed && differs;
  state.primed = true;
  state.last = reading->signature;
  LibraryWatch* watch = state.watch;
  if (!watch) return;
  if (state.again) {
    state.again = false;
    watch->look();
  }
  if (tell) watch->changed_();
}

}  // namespace board
