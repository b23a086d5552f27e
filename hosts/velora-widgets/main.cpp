// velora-widgets: the widget board. Shows the widget extension's widgets on the desktop, kept
// current as their timelines say; the extension itself runs in a process of its own.
#include <adwaita.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BoardApplication.h"
#include "BoardFile.h"
#include "ExtensionPaths.h"
#include "FolderImport.h"
#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/Log.h"
#include "gtk/GLibLog.h"
#include "imaging/Start.h"
#include "photos/PHPhotoLibrary.h"

extern "C" void board_register_resource();

namespace {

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
  bool verbose = false;
  app.add_flag("--verbose", verbose,
               "write the extension's log and the board's info lines on standard error (as G_MESSAGES_DEBUG=all)");
  CLI11_PARSE(app, argc, argv);
  // What the board and the platform say goes through GLib's log (the journal from the desktop,
  // standard error from a terminal), never standard output; with --verbose the extension's log
  // and the info lines too.
  foundation::Log::setSink(
      [](const foundation::LogRecord& record) { velora_gtk::sendToGLibLog("velora-widgets", record); });
  velora_gtk::setVerboseLog(verbose);
  if (auto started = imaging::start(); !started) {
    foundation::Log::diagnosticf("%s", started.error().message.c_str());
    return 2;
  }
  if (!importInto.empty()) return board::runImportWorker(importInto, importFolder);
  board::BoardOptions options;
  options.boardFile = boardFile.empty() ? board::defaultBoardPath() : std::filesystem::path(boardFile);
  options.module = hostcore::extensionModule("Velora-widget", module, argv[0]);
  options.widgetHost =
      widgetHost.empty() ? hostcore::siblingProgram("widget-host", argv[0]) : std::filesystem::path(widgetHost);
  options.library = library.empty() ? photos::PHPhotoLibrary::defaultLibraryPath() : std::filesystem::absolute(library);
  options.self = hostcore::runningProgram(argv[0]);
  options.speed = speed;
  options.timeoutSeconds = timeout;
  options.extensionIdleSeconds = extensionIdle;
  if (!now.empty()) {
    options.now = parseStart(now);
    if (!options.now) {
      foundation::Log::diagnosticf("cannot read the time \"%s\" (2026-12-18T11:30 or @seconds)", now.c_str());
      return 2;
    }
  }
  // A simulated clock is the process's clock: every date the board keeps comes at its pace.
  if (options.now || speed != 1)
    foundation::Clock::run(options.now ? foundation::Date{*options.now} : foundation::Clock::now(), speed);
  for (const auto& [what, path] :
       {std::pair{"widget extension", options.module}, std::pair{"widget-host program", options.widgetHost}})
    if (!std::filesystem::exists(path)) {
      foundation::Log::diagnosticf("no %s at %s", what, path.c_str());
      return 2;
    }

  const char* trace = std::getenv("VELORA_WIDGETS_TRACE");
  options.trace = trace && *trace && std::string(trace) != "0";
  // The folder "Import Pictures" offers: the user's Pictures, from the desktop's user folders;
  // without them (no user-dirs.dirs), their default, ~/Pictures.
  if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES))
    options.pictures = pictures;
  else
    options.pictures = std::filesystem::path(g_get_home_dir()) / "Pictures";
  board_register_resource();
  return board::runBoardApplication(options, service, argv[0]);
}
