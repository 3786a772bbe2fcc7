// The game's options file, "Options.cfg" beside QVX.cfg: text a player may read and edit, one
// "key = value" a line. It holds what QVX.cfg's thirteen bytes have no room for; today the frame
// pace ("frame_rate"). The game reads it at start; the configuration program rewrites it, keeping
// whatever else the player wrote there (its writer, writeOptionsFile, is the configuration
// program's: tools/config/settings_writer.h). Both systems read and write the same bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/frame_pace.h"

constexpr const char* OPTIONS_FILE_NAME = "Options.cfg";  // beside QVX.cfg (platform::settingsFile)
// A larger file is not read: nobody writes that much by hand, and it keeps the reading cheap.
constexpr size_t OPTIONS_FILE_LIMIT = size_t{64} * 1024;

struct OptionsReading {
  FramePace pace;       // the default (flat out) whenever `problem` is set
  std::string problem;  // "" or one line, no end of line, naming the first fault and the default
};

// Reads the options from a file's text. Lines end in "\n" or "\r\n"; blank lines and lines whose
// first non-blank character is '#' are skipped, as are keys other than frame_rate; of several
// frame_rate lines the last counts. A leading UTF-8 byte order mark (Notepad's) is skipped. Any
// fault (a line without '=', a frame_rate value that is not flat-out, vsync or a whole number
// MIN_FRAME_CAP..MAX_FRAME_CAP, a NUL byte or text that is not UTF-8, more than
// OPTIONS_FILE_LIMIT bytes) gives the default pace and a problem line for the first one. Any
// thread.
OptionsReading parseOptions(std::string_view text);

// The first OPTIONS_FILE_LIMIT + 1 bytes of the file at `path` (enough to tell that it is too
// large), or "" when it is missing. False, with `error` saying why, when it exists but cannot be
// read (a folder, no permission). Any thread.
bool readOptionsText(const std::filesystem::path& path, std::string& text, std::string& error);

// Reads the options file at `path`: a missing file gives the default pace and no problem; one
// that cannot be read gives the default and a problem. Any thread.
OptionsReading readOptionsFile(const std::filesystem::path& path);

// The pace as the file writes it: "flat-out", "vsync" or the cap, "60".
std::string paceValue(const FramePace& pace);

// The file's new text for `pace`: `oldText` with its one frame_rate line's value changed (the
// line added at the end when there is none, further frame_rate lines dropped), every other line
// kept in its place; a line without '=' is kept as a comment so the file reads cleanly again.
// When `oldText` is empty, binary (a NUL byte, not UTF-8) or over OPTIONS_FILE_LIMIT, a new file
// with a short explanation in comments. Lines end in "\n" on every system. Any thread.
std::string optionsWithPace(std::string_view oldText, const FramePace& pace);
