// Choosing and writing the game's display settings: the part of the configuration program that
// needs no display.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/display_modes.h"
#include "app/frame_pace.h"
#include "platform/display.h"

// Reads "QVX.cfg" at `path` when it exists and is complete; false otherwise.
bool readCurrentSettings(const std::filesystem::path& path, DisplaySettings& settings);

// Settings that pick the game's default mode (app/display_modes.h), full screen.
DisplaySettings defaultSettings();

// Writes `size` bytes as the whole of `path` through a temporary file in the same folder and a
// rename (platform::writeFileAtomically), so the file is either the old one or the whole new
// one; the folder is made first when missing (a player's first choice). On failure, `error`
// says why.
bool writeFileMakingFolder(const std::filesystem::path& path, const uint8_t* bytes, size_t size,
                           std::string& error);

// Writes `pace` into the options file at `path` (optionsWithPace over what the file holds now,
// app/options_file.h) through writeFileMakingFolder. False, with `error` saying why, when it
// cannot be read or written; the old file is then untouched. Main thread.
bool writeOptionsFile(const std::filesystem::path& path, const FramePace& pace, std::string& error);

// Writes the 13 bytes to `path` through a temporary file in the same folder and a rename, so the
// file is either the old one or the whole new one; the folder is made first when missing (a
// player's first choice). On failure, `error` says why.
bool writeSettingsAtomically(const std::filesystem::path& path, const DisplaySettings& settings,
                             std::string& error);

// Table lookups for the command line: the index of "WxH", of 16/32, of a rate in Hz or
// "default". -1 when the value is not in the table.
int resolutionIndexOf(const std::string& text);
int colourDepthIndexOf(const std::string& text);
int refreshIndexOf(const std::string& text);

// "1024 x 768, 32 bits, 75 Hz" / "..., display default rate".
std::string describeSettings(const DisplaySettings& settings);

// Whether the display (as `offered` describes it) can show a table resolution, and a table rate
// at that resolution. A rate of 0 (the display's default) is always possible.
bool resolutionOffered(const std::vector<platform::DisplayMode>& offered, int resolutionIndex);
bool rateOffered(const std::vector<platform::DisplayMode>& offered, int resolutionIndex,
                 int refreshIndex);
// Whether the display can show none of the table's resolutions (the dialog then offers them all
// and says so).
bool noResolutionOffered(const std::vector<platform::DisplayMode>& offered);
// Whether the display reports a real rate (not 0) for the resolution.
bool displayReportsRates(const std::vector<platform::DisplayMode>& offered, int resolutionIndex);

// The resolutions the dialog offers, as table indices in table order: those the display can
// show, or the whole table when it shows none of them (the dialog then says so).
std::vector<int> dialogResolutions(const std::vector<platform::DisplayMode>& offered);

// The refresh rates the dialog offers at `resolutionIndex`, as table indices: each table rate
// the display reports for it; the rate `wantedRate` (the player's or the file's) too when the
// display takes it, or whatever it is when the display shows none of the table's resolutions;
// and the display's default last, always.
std::vector<int> dialogRates(const std::vector<platform::DisplayMode>& offered, int resolutionIndex,
                             int wantedRate);
