// Reading the player's display settings and opening the game window with them.
#pragma once

#include <filesystem>

#include "app/display_modes.h"
#include "platform/window.h"

// The configuration program the game launches when there is no settings file.
constexpr const char* CONFIG_PROGRAM_NAME = "config.exe";

// Reads the player's "QVX.cfg" (where this system keeps it: platform::settingsFile), first
// launching the configuration program and waiting for it when the file is missing, maps the
// stored indexes to a display mode, and creates the full-screen window with that mode
// (createRenderWindow). Shows a message box for each failure ("WAIT FOR CONFIG ERROR" /
// "SHUTDOWN ERROR").
//
// Returns true when the window, its context and the scene are ready, false when it returned
// without a window (a failed wait for the configuration program, or a failed window creation):
// the caller then ends the game without a main loop.
//
// Called once, on the main thread, after every model is loaded.
bool readDisplaySettings(const char* title, platform::InstanceHandle instance);

// Reads the settings file at `path` in binary: false when it cannot be opened. A file shorter
// than 13 bytes leaves the fields it does not cover at their defaults; bytes beyond 13 are not
// read. Main thread.
bool readSettingsFile(const std::filesystem::path& path, DisplaySettings& settings);
