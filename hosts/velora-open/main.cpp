// velora-open: the desktop's handler for Velora links. It stands in for the containing app's
// link handling: the link is parsed by the widget extension's published parser, the photo it
// names is shown under its look at full size, and a copy can be saved. With --save it writes
// the copy and ends, without a window; otherwise it is the desktop application
// (OpenerApplication.h), and a link given to a later start opens in the running one.
#include <glib.h>

#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>

#include "ExtensionPaths.h"
#include "LinkOpener.h"
#include "OpenerApplication.h"
#include "WidgetExtension.h"
#include "foundation/Log.h"
#include "gtk/GLibLog.h"
#include "imaging/Start.h"
#include "photos/PHPhotoLibrary.h"

namespace {

void tell(const std::string& message) { foundation::Log::diagnostic(message); }

// The link opened and saved in this process, without the desktop application.
int saveWithoutWindow(const std::string& uri, const opener::ApplicationOptions& options, const std::string& save) {
  auto extension = hostcore::loadWidgetExtension(options.module, options.library);
  if (!extension) {
    tell(opener::sentence(extension.error().message));
    return 1;
  }
  auto opened =
      opener::openLink(uri, options.library, std::filesystem::path(options.module).replace_extension(".bundle"));
  if (!opened) {
    tell(opened.error().message);
    return 1;
  }
  tell(opened->original.string() + " under " + opened->link.filter + " (" +
       std::to_string(opened->filtered->pixelWidth()) + " x " + std::to_string(opened->filtered->pixelHeight()) + ")");
  if (auto saved = opener::saveCopy(*opened, save); !saved) {
    tell(opener::sentence(saved.error().message));
    return 1;
  }
  tell("Saved a copy as " + save);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The person's locale, as GTK would set it, so GLib writes the messages in its character set
  // with a window or without.
  std::setlocale(LC_ALL, "");
  CLI::App app{"Opens a Velora link (Velora://ID_LOOK_INDEX): the photo it names, under its look, at full size."};
  std::string uri, library, module, save;
  bool service = false, verbose = false;
  app.add_option("URI", uri, "the link, as a widget opens it");
  app.add_option("--library", library, "the photo library folder (default: the one the widgets read)");
  app.add_option("--module", module, "the widget extension module whose link parser is used (default: installed)");
  app.add_option("--save", save, "write the copy to this JPEG file and end, without a window");
  app.add_flag("--verbose", verbose,
               "write the extension's log and the program's info lines on standard error (as G_MESSAGES_DEBUG=all)");
  app.add_flag("--gapplication-service", service, "started by D-Bus activation: wait for links")->group("");
  CLI11_PARSE(app, argc, argv);
  if (uri.empty() && !service) {
    foundation::Log::diagnosticf("velora-open: a link to open is needed (Velora://ID_LOOK_INDEX); see --help");
    return 2;
  }

  // The program's lines, and the extension's (only with --verbose), go through GLib's log (the
  // journal from the desktop, standard error from a terminal), never to standard output, with
  // a window or without (--save).
  foundation::Log::setSink(
      [](const foundation::LogRecord& record) { velora_gtk::sendToGLibLog("velora-open", record); });
  velora_gtk::setVerboseLog(verbose);
  g_log_writer_default_set_use_stderr(TRUE);  // GLib writes info and debug lines to standard output by default
  if (auto started = imaging::start(); !started) {
    tell(opener::sentence(started.error().message));
    return 2;
  }
  opener::ApplicationOptions options;
  options.library = library.empty() ? photos::PHPhotoLibrary::defaultLibraryPath() : std::filesystem::absolute(library);
  options.module = hostcore::extensionModule("Velora-widget", module, argv[0]);
  if (!save.empty()) return uri.empty() ? 2 : saveWithoutWindow(uri, options, save);

  // GApplication reads the rest: the link, handed to `open` here or in the running instance.
  std::string argument = service ? "--gapplication-service" : uri;
  char* arguments[] = {argv[0], argument.data(), nullptr};
  return opener::runApplication(options, 2, arguments);
}
