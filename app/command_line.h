// The game's command line: full screen (no options) or a desktop window.
#pragma once

#include <cstdio>
#include <string>

#include "app/frame_pace.h"

// What the command line asks for.
struct GameOptions {
  bool windowed = false;   // --window: a resizable desktop window, the display mode left alone
  int windowWidth = 1024;  // client size of that window in pixels
  int windowHeight = 768;
  bool muted = false;  // --mute: start without sound (M turns it on)
  // --flat-out, --vsync or --max-fps N: the frame pace for this run, over the stored choice.
  bool paceGiven = false;
  FramePace pace;
};

// The smallest and largest window --window accepts, per side, in pixels.
constexpr int MIN_WINDOW_SIDE = 64;
constexpr int MAX_WINDOW_SIDE = 16384;

enum class CommandLineResult {
  Play,     // start the game with the options
  Help,     // print the usage on standard output and end with 0
  Version,  // print the version line (versionLine) on standard output and end with 0
  Error,    // print the message and the usage on standard error and end with status 2
};

// Reads argv[1..argc-1]: nothing, "--window", "--window WxH", "--window=WxH", "--mute",
// "--flat-out", "--vsync", "--max-fps N", "--max-fps=N" (the last pace given counts), "--help",
// "-h" or "--version".
// On Error, `error` says what was wrong. Main thread, before anything else runs.
CommandLineResult parseCommandLine(int argc, char* argv[], GameOptions& options,
                                   std::string& error);

// Reads "WIDTHxHEIGHT" (decimal, each side MIN_WINDOW_SIDE..MAX_WINDOW_SIDE). False, leaving
// width and height alone, for anything else.
bool parseWindowSize(const std::string& text, int& width, int& height);

// The usage text (options and what they do), its lines without the last one's newline.
std::string usageText();

// Writes usageText() and a newline to `out`.
void printUsage(std::FILE* out);

// "tarnavel VERSION", VERSION being the project's version: what --version prints and the log's
// first line.
std::string versionLine();
