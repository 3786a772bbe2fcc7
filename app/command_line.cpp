#include "app/command_line.h"

#include "app/display_modes.h"
#include "app/options_file.h"
#include "app/whole_number.h"
#include "game/controls.h"
#include "platform/folders.h"

namespace {

// The usage's widest line, in columns: it fits a terminal 80 columns wide.
constexpr size_t USAGE_WIDTH = 79;

// A side of the window: a plain decimal number within MIN_WINDOW_SIDE..MAX_WINDOW_SIDE.
bool parseSide(const std::string& text, int& side) {
  return parseWholeNumber(text, MIN_WINDOW_SIDE, MAX_WINDOW_SIDE, side);
}

}  // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!parseSide(text.substr(0, x), w) || !parseSide(text.substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

CommandLineResult parseCommandLine(int argc, char* argv[], GameOptions& options,
                                   std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "--help" || argument == "-h") return CommandLineResult::Help;
    if (argument == "--version") return CommandLineResult::Version;
    if (argument == "--mute") {
      options.muted = true;
      continue;
    }
    if (argument == "--flat-out" || argument == "--vsync") {
      options.paceGiven = true;
      options.pace = {argument == "--vsync" ? PaceKind::Display : PaceKind::FlatOut, 0};
      continue;
    }
    if (argument == "--max-fps" || argument.rfind("--max-fps=", 0) == 0) {
      std::string rate;
      if (argument.size() > 9) {
        rate = argument.substr(10);
      } else if (i + 1 < argc && argv[i + 1] != nullptr) {
        rate = argv[++i];
      } else {
        error = "--max-fps needs a number of frames a second, " + std::to_string(MIN_FRAME_CAP) +
                " to " + std::to_string(MAX_FRAME_CAP);
        return CommandLineResult::Error;
      }
      int framesPerSecond = 0;
      if (!parseFrameCap(rate, framesPerSecond)) {
        error = "bad frame rate \"" + rate +
                "\" for --max-fps (expected a whole number of frames a second, " +
                std::to_string(MIN_FRAME_CAP) + " to " + std::to_string(MAX_FRAME_CAP) + ")";
        return CommandLineResult::Error;
      }
      options.paceGiven = true;
      options.pace = frameCap(framesPerSecond);
      continue;
    }
    if (argument == "--window" || argument.rfind("--window=", 0) == 0) {
      options.windowed = true;
      std::string size;
      if (argument.size() > 8) {
        size = argument.substr(9);
      } else if (i + 1 < argc && argv[i + 1] != nullptr && argv[i + 1][0] != '-') {
        size = argv[++i];
      } else {
        continue;  // the default size
      }
      if (!parseWindowSize(size, options.windowWidth, options.windowHeight)) {
        error = "bad window size \"" + size + "\" (expected WIDTHxHEIGHT, each side " +
                std::to_string(MIN_WINDOW_SIDE) + " to " + std::to_string(MAX_WINDOW_SIDE) + ")";
        return CommandLineResult::Error;
      }
      continue;
    }
    error = "unknown option \"" + argument + "\"";
    return CommandLineResult::Error;
  }
  return CommandLineResult::Play;
}

std::string usageText() {
  const std::string head =
      "Usage: tarnavel [--window [WIDTHxHEIGHT]] [--mute]\n"
      "                [--flat-out | --vsync | --max-fps N]\n"
      "Tarnavel 3D, a downhill skiing game.\n"
      "\n"
      "  (no option)            play full screen in the display mode stored in QVX.cfg\n"
      "                         (where: below); when it is missing, the\n"
      "                         configuration program \"config\" runs first to choose it\n"
      "  --window [WxH]         play in a resizable desktop window, 1024x768 unless a\n"
      "                         size is given; the display mode is never changed\n"
      "  --version              show the version and exit\n"
      "  --mute                 start without sound (M turns it on and off)\n"
      "  --flat-out             draw frames as fast as the machine allows (the default)\n"
      "  --vsync                draw in step with the display's refresh (or, where the\n"
      "                         driver cannot, at most at the display's rate)\n"
      "  --max-fps N            draw at most N frames a second (10 to 1000): a cooler,\n"
      "                         quieter machine; the game itself runs as fast either way\n"
      "  -h, --help             show this and exit\n"
      "\n"
      "The display settings: " +
      platform::shownSettingsFile(SETTINGS_FILE_NAME) + "\n" +
      "The frame rate config stores: " + platform::shownSettingsFile(OPTIONS_FILE_NAME) + "\n" +
      "(--flat-out, --vsync and --max-fps choose for one run)\n\n";
  std::string text = head + helpKeysText(USAGE_WIDTH);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void printUsage(std::FILE* out) { std::fprintf(out, "%s\n", usageText().c_str()); }

std::string versionLine() { return std::string("tarnavel ") + TARNAVEL_VERSION; }
