// The configuration program's command line, the same on every system: everything but the dialog.
// Each system's main shows its own dialog when it is given no argument and hands every other
// command line to runConfigCommandLine.
//
//   config --resolution 1024x768 --depth 32 --refresh 75|default
//                                  writes without a dialog; a value not given keeps the
//                                  current file's, or the game's default
//   config --max-fps N | --vsync | --flat-out
//                                  writes the frame rate to "Options.cfg" without a dialog,
//                                  alone or with the display settings above
//   config --list                  the game's modes and which of them this display offers
//   config --version               "config VERSION", the project's version
//   config --help                  the usage
#pragma once

#include <string>

#include "app/display_modes.h"
#include "app/frame_pace.h"

// Exit codes: 0 written (or listed), 1 cancelled, 2 bad arguments or the file could not be
// written, 3 no dialog could be shown.
constexpr int CONFIG_EXIT_WRITTEN = 0;
constexpr int CONFIG_EXIT_CANCELLED = 1;
constexpr int CONFIG_EXIT_BAD_USE = 2;
constexpr int CONFIG_EXIT_NO_DIALOG = 3;

// Runs a command line with at least one argument (argv[0] is the program), printing to the
// C library's standard output and error. `displayPresent`: whether there is a display whose
// modes the platform's display functions can tell. Returns the exit code. Main thread only.
int runConfigCommandLine(int argc, char** argv, bool displayPresent);

// Writes `settings` to the player's "QVX.cfg" (platform::settingsFile) and says so on standard
// output, or why not on standard error and in `whyNot` when given. CONFIG_EXIT_WRITTEN or
// CONFIG_EXIT_BAD_USE. For the dialogs' OK.
int writeChosenSettings(const DisplaySettings& settings, std::string* whyNot = nullptr);

// Writes `pace` into the player's "Options.cfg" beside QVX.cfg, keeping the file's other lines,
// and says so on standard output, or why not on standard error and in `whyNot` when given.
// CONFIG_EXIT_WRITTEN or CONFIG_EXIT_BAD_USE. For the dialogs' OK and the command line.
int writeChosenPace(const FramePace& pace, std::string* whyNot = nullptr);
