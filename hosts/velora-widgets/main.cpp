// velora-widgets: the widget board. Shows the widget extension's widgets on the desktop, kept
// current as their timelines say; the extension itself runs in a process of its own.
#include <adwaita.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BoardWindow.h"
#include "ExtensionPaths.h"
#include "FolderImport.h"
#include "foundation/Date.h"
#include "imaging/Start.h"
#include "photos/PHPhotoLibrary.h"

namespace {

struct Program {
  board::BoardOptions options;
  std::unique_ptr<board::BoardWindow> window;
};

// "@seconds" or a date; none for anything else (nothing here throws).
std::optional<double> parseStart(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (text[0] == '@') {
    double seconds = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data() + 1, end, seconds);
    if (error != std::errc() || stop != end || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
  }
  auto date = foundation::Date::parse(text);
  if (!date) return std::nullopt;
  return date->secondsSince1970;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The widget board: the Velora widgets on your desktop, live, opening their links when clicked."};
  std::string boardFile, module, library, widgetHost, now;
  double speed = 1, timeout = 30;
  app.add_option("--board", boardFile, "the board file (default: $XDG_CONFIG_HOME/velora/board.json)");
  app.add_option("--library", library, "the photo library folder the widgets show");
  app.add_option("--module", module, "the widget extension module (default: the installed one)");
  app.add_option("--widget-host", widgetHost,
                 "the widget-host program that runs the extension (default: beside this one)");
  app.add_option("--now", now, "start a simulated clock at this time (2026-12-18T11:30 or @seconds)");
  app.add_option("--speed", speed, "clock seconds per real second (a simulated clock)")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--timeout", timeout, "seconds a widget may take to answer before its extension is restarted")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  std::optional<double> extensionIdle;
  app.add_option("--extension-idle", extensionIdle, "seconds the extension process may go unasked before it ends")
      ->group("")
      ->check(CLI::PositiveNumber);
  std::string importInto, importFolder;  // the board's own importer process
  app.add_option("--import-into", importInto)->group("");
  app.add_option("--import-folder", importFolder)->group("");
  // Started by D-Bus activation (the desktop file is DBusActivatable): GApplication then waits
  // for the desktop's Activate call.
  bool service = false;
  app.add_flag("--gapplication-service", service)->group("");
  CLI11_PARSE(app, argc, argv);
  if (auto started = imaging::start(); !started) {
    std::fprintf(stderr, "velora-widgets: %s\n", started.error().message.c_str());
    return 2;
  }
  if (!importInto.empty()) return board::runImportWorker(importInto, importFolder);
  Program program;
  program.options.boardFile = boardFile.empty() ? board::defaultBoardPath() : std::filesystem::path(boardFile);
  program.options.module = hostcore::extensionModule("Velora-widget", module, argv[0]);
  program.options.widgetHost =
      widgetHost.empty() ? hostcore::siblingProgram("widget-host", argv[0]) : std::filesystem::path(widgetHost);
  program.options.library =
      library.empty() ? photos::PHPhotoLibrary::defaultLibraryPath() : std::filesystem::absolute(library);
  program.options.self = hostcore::runningProgram(argv[0]);
  program.options.speed = speed;
  program.options.timeoutSeconds = timeout;
  program.options.extensionIdleSeconds = extensionIdle;
  if (!now.empty()) {
    program.options.now = parseStart(now);
    if (!program.options.now) {
      std::fprintf(stderr, "velora-widgets: cannot read the time \"%s\" (2026-12-18T11:30 or @seconds)\n", now.c_str());
      return 2;
    }
  }
  for (const auto& [what, path] : {std::pair{"widget extension", program.options.module},
                                   std::pair{"widget-host program", program.options.widgetHost}})
    if (!std::filesystem::exists(path)) {
      std::fprintf(stderr, "velora-widgets: no %s at %s\n", what, path.c_str());
      return 2;
    }

  // One board per session: a second start raises the running board's window (its options
  // are not used; the running board keeps its own).
  AdwApplication* application = adw_application_new("org.velora.Widgets", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication* started, gpointer data) {
                     auto* running = static_cast<Program*>(data);
                     if (!running->window)
                       running->window =
                           std::make_unique<board::BoardWindow>(ADW_APPLICATION(started), running->options);
                     running->window->present();
                   }),
                   &program);
  std::string serviceFlag = "--gapplication-service";
  std::vector<char*> passed = {argv[0]};
  if (service) passed.push_back(serviceFlag.data());
  int status = g_application_run(G_APPLICATION(application), static_cast<int>(passed.size()), passed.data());
  program.window.reset();
  g_object_unref(application);
  return status;
}
