#pragma once
// "Import a folder…": the importer runs in a process of its own (this program started with
// --import-into), so that the board's UI thread and the widgets go on drawing, and so that a
// cancel can stop it at any file (each file is committed on its own: the index stays whole).
// Progress and the end arrive in the GLib main loop. After an import the folder is watched
// (photos::FolderWatcher), so photos added to it later reach the widgets too.
#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk/Owned.h"

namespace photos {
class FolderWatcher;
}

namespace board {

class FolderImport {
 public:
  struct Handlers {
    std::function<void(std::size_t done, std::size_t total)> progress;
    // The summary for the person; `changed` when the library may hold new photos.
    std::function<void(const std::string& summary, bool changed)> finished;
  };
  FolderImport(std::filesystem::path program, std::filesystem::path library, Handlers handlers);
  ~FolderImport();
  FolderImport(const FolderImport&) = delete;
  FolderImport& operator=(const FolderImport&) = delete;

  // False (with finished() called) when it could not start or one is running.
  bool start(const std::filesystem::path& folder);
  void cancel();
  bool running() const { return pid_ > 0; }

 private:
  void onOutput();
  void onExit(int status);
  void watch(const std::filesystem::path& folder);

  std::filesystem::path program_;
  std::filesystem::path library_;
  Handlers handlers_;
  std::filesystem::path folder_;
  int pid_ = 0;
  int output_ = -1;
  guint outputSource_ = 0;
  guint childSource_ = 0;
  std::string partial_;
  std::string summary_;
  bool cancelled_ = false;
  std::vector<std::unique_ptr<photos::FolderWatcher>> watchers_;
  // Cancelled when the import goes: a watcher started meanwhile is not handed over (and stops).
  velora_gtk::Owned<GCancellable> closing_ = velora_gtk::Owned<GCancellable>::adopt(g_cancellable_new());
};

// The importer's side: imports `folder` into `library`, writing "progress DONE TOTAL" lines and
// a last "summary ..." line to standard output. Returns the exit status.
int runImportWorker(const std::filesystem::path& library, const std::filesystem::path& folder);

}  // namespace board
