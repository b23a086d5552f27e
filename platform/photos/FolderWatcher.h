#pragma once
// FolderWatcher: keeps a library's index current with a folder while it runs. GIO file
// monitors (inotify) watch the folder and every folder inside it; when changes stop for a
// moment (Options::settle), the folder is imported again: new and changed photos go in,
// moved ones keep their assets, and assets whose original is gone leave the library. While
// nothing changes it sleeps in the kernel and costs no CPU.
//
// The watch keeps to the folder it was started on (its device and inode), not to its name:
// when the name comes to mean another folder, or becomes a symbolic link, the updates stop
// with an Error saying so (the library keeps what it had) until the folder is back.
//
// The watcher runs on a thread of its own with its own GLib main context, so it needs no
// main loop of its host. Each update takes the library's import lock, waiting for an import
// that holds it. `onUpdate` is called on the watcher's thread after each update.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "foundation/Export.h"
#include "foundation/Result.h"
#include "photos/Importer.h"
#include "photos/Library.h"

namespace photos {

class VELORA_EXPORT FolderWatcher {
 public:
  struct Options {
    // Quiet time after the last change before the folder is imported again: a photo being
    // copied in changes many times, and is imported once it is whole.
    std::chrono::milliseconds settle{250};
    ImportOptions import;
  };
  using Update = std::function<void(const foundation::Result<ImportSummary>& summary)>;

  // Starts watching `folder` for `library`. The first update runs at once, so the index
  // matches the folder from the start. Fails when the folder cannot be watched.
  static foundation::Result<std::unique_ptr<FolderWatcher>> start(std::shared_ptr<Library> library,
                                                                  const std::filesystem::path& folder,
                                                                  const Options& options, Update onUpdate = {});

  // Stops watching; an update under way finishes first.
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // How many folders are watched now (the folder and the folders inside it).
  std::size_t watchedFolders() const;

  struct State;

 private:
  explicit FolderWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace photos
