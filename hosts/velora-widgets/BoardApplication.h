#pragma once
// The board as a desktop application: one per session (a second start raises the running
// board's window), D-Bus activatable, with the accelerators of its own and its window's actions
// declared together. UI thread only.
#include "BoardWindow.h"

namespace board {

// Runs the application until its window closes or app.quit; returns the exit status.
// `service`: started by D-Bus activation (--gapplication-service).
int runBoardApplication(const BoardOptions& options, bool service, const char* program);

}  // namespace board
