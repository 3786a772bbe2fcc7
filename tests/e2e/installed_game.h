// An installed game's first run through its launcher, as a new player meets it: the dialog
// chooses the display mode, the game plays with the installed display-mode guardian beside it,
// Escape ends it with the report. Shared by the staged installation's test and the installed
// package's. Test thread, against the X server DISPLAY names (no window manager).
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/game_run.h"

namespace installedgame {

// The executable of the display-mode guardian whose parent runs the program `game`; empty while
// there is none.
std::string guardianBeside(const std::filesystem::path& game);

// Plays the first run of `game`, already started through a launcher with no settings yet: takes
// the dialog's choice with one Return, checks the game runs with `guardian` (the installed
// program, not any other copy), waits for the game's focus and a drawn frame, presses Escape
// once and closes the report box. Every step that fails fails the test (gtest assertions; the
// caller checks HasFatalFailure()). `program` is the installed game's own executable.
void playFirstRun(testsupport::GameFolder& game, const std::filesystem::path& program,
                  const std::filesystem::path& guardian);

}  // namespace installedgame
