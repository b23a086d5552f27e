#pragma once
// LibraryWatch: tells when a photo library's authorization or contents change, whoever changed
// it (the board's own prompt or import, `photo-library` from outside, a watched folder). A
// GFileMonitor on the library's folder sees its index ("Library.sqlite" and its write-ahead
// log) change; a moment later the library's counts and authorization are read off the UI thread
// and compared with the last ones, so that a change of the files alone (a reader's checkpoint)
// says nothing. Runs in the GLib main loop of the UI thread; `changed` is called there.
#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "gtk/Owned.h"

namespace board {

class LibraryWatch {
 public:
  struct Shared;  // what a reading in progress holds, which may outlive the watch

  LibraryWatch(std::filesystem::path folder, std::function<void()> changed);
  ~LibraryWatch();
  LibraryWatch(const LibraryWatch&) = delete;
  LibraryWatch& operator=(const LibraryWatch&) = delete;

 private:
  static void fileChanged(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer self);
  void look();
  static void read(GObject*, GAsyncResult* result, gpointer);

  std::filesystem::path folder_;
  std::function<void()> changed_;
  velora_gtk::Owned<GFileMonitor> monitor_;
  guint settle_ = 0;  // the timer that lets a burst of writes end before the library is read
  std::shared_ptr<Shared> shared_;
};

}  // namespace board
