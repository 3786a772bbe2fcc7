// Where the game's files are: its data, which comes with the program, and the player's own
// display settings, which each player keeps apart from it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Makes the folder the game's data is read from the working directory, so that "data\..." names
// reach it however the game was started. Windows: the folder that holds the running .exe (and
// data\ beside it), whether the game came from a shortcut, a double-click or a command prompt
// anywhere. Linux: the working directory stays: the installed launcher has already entered the
// player's folder, with data/ linked there, and a build runs where it is started. False, with
// the reason in `error`, when the folder cannot be entered. Main thread, before any data file is
// opened.
bool enterDataFolder(std::string& error);

// The path at which the game reads, and the configuration program writes, the player's settings
// file `name`. Windows: Tarnavel\`name` in the player's local application data folder
// (%LOCALAPPDATA%), so that an installed game, which cannot write beside itself, and the zip
// unpacked in any folder keep one set of settings per player; the folder may not exist yet (the
// writer makes it). Linux: `name` in the working directory, which the installed launcher has made
// the player's own. When the system names no such folder, `name` in the working directory too.
// Touches nothing. Any thread.
std::filesystem::path settingsFile(const char* name);

// The game's log, written afresh each run (app/game_log.h). Windows: tarnavel.log beside the
// settings (Tarnavel\ in %LOCALAPPDATA%). Linux: tarnavel/tarnavel.log in $XDG_STATE_HOME, or in
// ~/.local/state when that is unset or not an absolute path. Empty when the system names no such
// folder (no home either). The folder may not exist yet (the log's writer makes it). Touches
// nothing. Any thread.
std::filesystem::path logFile();

// The whole path of settingsFile(name), as lines of text name it: where a player finds the file.
std::string shownSettingsFile(const char* name);

// A path as the lines on standard output and error name it: UTF-8 where the system's names are
// UTF-16. A name that has no such form (a stray half of a UTF-16 pair) gives a phrase saying so.
std::string shownPath(const std::filesystem::path& path);

}  // namespace platform
