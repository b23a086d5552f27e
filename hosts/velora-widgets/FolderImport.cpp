/*
 * Runs a folder import in a child process and reports it through the handlers, then watches the
 * folder for later additions. start() spawns this program again, whose runImportWorker writes
 * lines to a pipe; onOutput parses them into progress calls and a stored summary. onExit closes
 * the run and calls finished() once. Only a run that ended well and was not cancelled goes on to
 * watch(), which builds the watcher on a background thread.
 */
#include "FolderImport.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "foundation/Process.h"
#include "gtk/Background.h"
#include "photos/FolderWatcher.h"
#include "photos/Importer.h"

namespace board {

FolderImport::FolderImport(std::filesystem::path program, std::filesystem::path library, Handlers handlers)
    : program_(std::move(program)), library_(std::move(library)), handlers_(std::move(handlers)) {}

// The sources carry a pointer to this object and go before the pipe closes. The wait lasts until
// the importer has ended on SIGTERM, and finished() is not called for it.
FolderImport::~FolderImport() {
  g_cancellable_cancel(closing_.get());
  if (outputSource_) g_source_remove(outputSource_);
  if (childSource_) g_source_remove(childSource_);
  if (output_ >= 0) ::close(output_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool FolderImport::start(const std::filesystem::path& folder) {
  if (pid_ > 0) {
    // The refusal passes false for changed, as this call added nothing; the running import goes on
    // untouched.
    handlers_.finished("An import is already running.", false);
    return false;
  }
  foundation::SpawnOptions options;
  options.output = foundation::SpawnOptions::Stream::pipe;
  auto child = foundation::spawnProcess(
      {program_.string(), "--import-into", library_.string(), "--import-folder", folder.string()}, options);
  if (!child) {
    handlers_.finished("The import could not start: " + child.error().message, false);
    return false;
  }
  GPid pid = child->pid;
  // release() hands the descriptor to this object, which closes it in onExit or the destructor.
  output_ = child->output.release();
  pid_ = pid;
  folder_ = folder;
  // The state of the last run is cleared, so an old summary or cancel cannot colour the new
  // result.
  cancelled_ = false;
  summary_.clear();
  partial_.clear();
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
  outputSource_ = g_unix_fd_add(
      output_, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint, GIOCondition condition, gpointer self) -> gboolean {
        auto* import = static_cast<FolderImport*>(self);
        import->onOutput();
        // A hung-up pipe stays ready, so keeping the source would spin the main loop.
        if (condition & (G_IO_HUP | G_IO_ERR)) {
          import->outputSource_ = 0;
          return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
      },
      this);
  childSource_ = g_child_watch_add(
      pid_, [](GPid, gint status, gpointer self) { static_cast<FolderImport*>(self)->onExit(status); }, this);
  return true;
}

// Only sends the signal; the result comes later through onExit, so running() stays true until
// then.
void FolderImport::cancel() {
  if (pid_ <= 0) return;
  cancelled_ = true;
  ::kill(pid_, SIGTERM);
}

// Reads until the pipe is empty, which its non-blocking mode reports instead of stalling the UI.
// Pieces are joined across reads: "progress 3 1" followed by "0" and a newline gives 3 of 10.
// Lines of neither form are ignored.
void FolderImport::onOutput() {
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(output_, buffer, sizeof buffer)) > 0) {
    partial_.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      std::string line = partial_.substr(0, end);
      partial_.erase(0, end + 1);
      std::size_t done = 0, total = 0;
      if (std::sscanf(line.c_str(), "progress %zu %zu", &done, &total) == 2)
        handlers_.progress(done, total);
      else if (line.rfind("summary ", 0) == 0)
        summary_ = line.substr(8);
    }
  }
}

void FolderImport::onExit(int status) {
  childSource_ = 0;
  // The summary is the importer's last line and may still sit in the pipe, so it is read before
  // the close.
  onOutput();
  if (outputSource_) g_source_remove(outputSource_);
  outputSource_ = 0;
  ::close(output_);
  output_ = -1;
  pid_ = 0;
  // A death by signal is not ok, whatever was printed before it.
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // Tested first, because a cancelled importer normally ends by the signal and would otherwise
  // read as a failure. Even a failed run passes true, since files imported before the failure stay
  // in the library.
  if (cancelled_)
    handlers_.finished("Import cancelled; the photos imported so far stay in the library.", true);
  else if (ok)
    handlers_.finished(summary_.empty() ? "Import finished." : summary_, true);
  else
    handlers_.finished(summary_.empty() ? "The import failed." : summary_, true);
  if (ok && !cancelled_) watch(folder_);
}

void FolderImport::watch(const std::filesystem::path& folder) {
  // Opening the library and starting the watcher read SQLite: on a worker, never the UI thread.
  // Updates arrive on the watcher's thread; the board hears of them in its main loop.
  using Started = foundation::Result<std::unique_ptr<photos::FolderWatcher>>;
  auto* finished = &handlers_.finished;
  velora_gtk::runInBackground(
      closing_.get(),
      [library = library_, folder, finished] {
        // Opened as existing, because the importer has already created the library by now.
        auto opened = photos::Library::open(library, photos::Library::OpenMode::existing);
        if (!opened) return Started(opened.error());
        return Started(photos::FolderWatcher::start(
            *opened, folder, {}, [finished](const foundation::Result<photos::ImportSummary>& summary) {
              // Failed rounds and rounds that imported nothing are passed over in silence.
              if (!summary || summary->imported == 0) return;
              g_idle_add_full(
                  G_PRIORITY_DEFAULT,
                  [](gpointer data) -> gboolean {
                    (*static_cast<std::function<void(const std::string&, bool)>*>(data))("New photos were added.",
                                                                                         true);
                    return G_SOURCE_REMOVE;
                  },
                  finished, nullptr);
            }));
      },
      [this](Started started) {
        // Keeping the watcher here keeps it running. A failed start is not reported: the import
        // itself has already succeeded.
        if (started) watchers_.push_back(std::move(*started));
      });
}

// Errors are printed as a summary line too, so the board can show the reason beside the exit
// status 1.
int runImportWorker(const std::filesystem::path& library, const std::filesystem::path& folder) {
  auto opened = photos::Library::open(library, photos::Library::OpenMode::create);
  if (!opened) {
    std::printf("summary The library could not be opened: %s\n", opened.error().message.c_str());
    return 1;
  }
  auto summary =
      photos::importFolder(**opened, folder, {}, [](const photos::ImportEvent&, std::size_t done, std::size_t total) {
        std::printf("progress %zu %zu\n", done, total);
        // Standard output to a pipe is buffered in blocks; without the flush, progress would
        // arrive in bursts or only at the end.
        std::fflush(stdout);
      });
  if (!summary) {
    std::printf("summary The folder could not be imported: %s\n", summary.error().message.c_str());
    return 1;
  }
  std::printf("summary Imported %zu photos and videos from %s (%zu already known, %zu skipped).\n", summary->imported,
              folder.c_str(), summary->alreadyKnown, summary->skipped);
  return 0;
}

}  // namespace board
