// The game's log: every line the game writes on standard output or error, also kept in a file,
// so that a player who started the game with a double-click, with no terminal to read, can
// still learn what it said (a refused display mode, no sound, where a screenshot went, the
// report). The file is platform::logFile(), written afresh each run; the previous run's is kept
// beside it as tarnavel.old.log. Its first lines, which only the log holds, say what the game
// asked of the machine and what it got: the version, the display mode, the OpenGL renderer, the
// pixel format and the sound device.
//
// A log that cannot be written costs nothing but itself: one line on standard error, and the
// game plays on with its terminal lines as they always were.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dialogs.h"

// Starts this run's log at `path` (the game passes platform::logFile()): makes its folder,
// renames a log already there to tarnavel.old.log (replacing an older one), and opens it afresh
// with `firstLine` (the version line). False, after one line on standard error, when it cannot;
// the lines then reach the terminal only. An empty path: no log, silently. Main thread, before
// any other line of the run is written.
bool startGameLog(const std::filesystem::path& path, const std::string& firstLine);

// Closes the log (the game's last line has been written). Main thread.
void endGameLog();

// Writes `line` and a newline to the log only, when one is open. Any thread.
void logLine(const std::string& line);

// Writes `line` and a newline on standard output (flushed at once) and in the log. Any thread.
void sayOut(const std::string& line);

// Writes `line` and a newline on standard error and in the log. Any thread.
void sayError(const std::string& line);

// Shows the message box (platform::showMessageBox, which also writes "TITLE: TEXT" on standard
// error) and keeps that line in the log. Main thread.
void showGameMessage(const char* text, const char* title, platform::MessageIcon icon);
