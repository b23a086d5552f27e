#pragma once
// The opener as a desktop application: one AdwApplication, org.velora.Open, single instance.
// Links arrive through GApplication's `open` (the command line's URI, or one handed over by a
// later start or by D-Bus activation), each in a window of its own; the first instance loads
// the widget extension once, at start-up, and every link is looked up in its library. The
// accelerators: Ctrl+S save a copy, Ctrl+W close the window, Ctrl+Q quit, Ctrl+? the
// shortcuts. UI thread only.
#include <filesystem>

namespace opener {

struct ApplicationOptions {
  std::filesystem::path library;
  std::filesystem::path module;  // the widget extension whose parser and looks are used
};

// Runs the application on `argc`/`argv` as GApplication reads them (the URIs to open, or
// --gapplication-service). Returns 1 when this instance opened a link that failed, else
// GApplication's status; a start that hands its link to a running instance returns at once.
int runApplication(const ApplicationOptions& options, int argc, char** argv);

}  // namespace opener
