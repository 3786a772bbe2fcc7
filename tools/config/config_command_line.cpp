/*
 * Turns the configuration program's command line into one of three actions: usage or version text,
 * a listing of the game's modes and frame rates against what the display offers, or writing the
 * display settings, the frame pace or both. runConfigCommandLine handles the single-argument
 * requests itself and hands every other command line to writeFromArguments. That function starts
 * from the defaults overlaid with the valid entries of the current settings file, applies the
 * options in order, and returns through fail before writing anything if one is bad. Writing goes
 * through writeChosenSettings and writeChosenPace, which the dialogs also call.
 */
#include "tools/config/config_command_line.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options_file.h"
#include "platform/folders.h"
#include "tools/config/settings_writer.h"

namespace {

// The player's settings file, as the game reads it.
std::filesystem::path settingsPath() { return platform::settingsFile(SETTINGS_FILE_NAME); }
// The player's options file, beside it.
std::filesystem::path optionsPath() { return platform::settingsFile(OPTIONS_FILE_NAME); }

// The caps the dialogs and --list name; --max-fps takes any MIN_FRAME_CAP..MAX_FRAME_CAP.
constexpr int LISTED_CAPS[] = {30, 60, 120, 144};

// The format's two %d take MIN_FRAME_CAP and MAX_FRAME_CAP and its two %s the shown file names, so
// the arguments must stay in that order.
void printUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: config                     choose the display mode and frame rate in a\n"
               "                                  dialog\n"
               "       config --resolution WxH --depth 16|32 --refresh HZ|default\n"
               "                                  write the settings without a dialog\n"
               "       config --max-fps N | --vsync | --flat-out\n"
               "                                  write the frame rate without a dialog: at most\n"
               "                                  N frames a second (%d to %d), in step with the\n"
               "                                  display, or as fast as possible (the default);\n"
               "                                  may be given with the display settings\n"
               "       config --list              list the game's modes for this display\n"
               "       config --version           show the version and exit\n"
               "Writes the display settings to %s\n"
               "and the frame rate to %s.\n"
               "Resolutions: 640x480 800x600 1024x768 1152x864 1280x1024 1600x1200\n"
               "Refresh rates: 60 70 72 75 85 100 120 default\n",
               MIN_FRAME_CAP, MAX_FRAME_CAP,
               platform::shownSettingsFile(SETTINGS_FILE_NAME).c_str(),
               platform::shownSettingsFile(OPTIONS_FILE_NAME).c_str());
}

// Returns CONFIG_EXIT_BAD_USE so that callers can write `return fail(...)` and end with the usage
// exit code.
int fail(const std::string& message) {
  std::fprintf(stderr, "config: %s\n", message.c_str());
  return CONFIG_EXIT_BAD_USE;
}

// Lists flat out, vsync and the listed caps, each as describePace words it, then what the player's
// options file asks for now.
void listFrameRates() {
  std::printf("Frame rate (--flat-out, --vsync, --max-fps N):\n");
  std::printf("  flat-out  %s (the default)\n", describePace(FramePace{}).c_str());
  std::printf("  vsync     %s\n", describePace({PaceKind::Display, 0}).c_str());
  for (int cap : LISTED_CAPS) {
    std::printf("  %-8d  %s\n", cap, describePace(frameCap(cap)).c_str());
  }
  std::printf("  or any N from %d to %d\n", MIN_FRAME_CAP, MAX_FRAME_CAP);
  const OptionsReading reading = readOptionsFile(optionsPath());
  const std::string shown = platform::shownSettingsFile(OPTIONS_FILE_NAME);
  // A non-empty problem means the file gave no usable pace, so the reason is printed in place of a
  // pace.
  if (!reading.problem.empty()) {
    std::printf("%s: %s.\n", shown.c_str(), reading.problem.c_str());
  } else {
    std::printf("%s now asks for %s.\n", shown.c_str(), describePace(reading.pace).c_str());
  }
}

// Without a display, or when the desktop mode cannot be read, the offered column is blank and no
// refresh row names a resolution. Always returns CONFIG_EXIT_WRITTEN.
int listModes(bool displayPresent) {
  std::vector<platform::DisplayMode> offered;
  platform::DisplayMode desktop;
  // The && keeps desktopDisplayMode from being asked when the caller said there is no display.
  const bool display = displayPresent && platform::desktopDisplayMode(desktop);
  if (display) offered = platform::availableDisplayModes();

  std::printf("Resolutions (--resolution):\n");
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    const char* state = !display ? "" : resolutionOffered(offered, i) ? "offered" : "not offered";
    std::printf("  %d  %dx%-6d %s\n", i, RESOLUTIONS[i].width, RESOLUTIONS[i].height, state);
  }
  std::printf("Colour depths (--depth), shown in the display's own depth:\n");
  for (int i = 0; i < COLOUR_DEPTH_COUNT; ++i) std::printf("  %d  %d\n", i, COLOUR_DEPTHS[i]);
  std::printf("Refresh rates (--refresh), and the resolutions this display offers them at:\n");
  for (int i = 0; i < REFRESH_RATE_COUNT; ++i) {
    // A table rate of 0 stands for the display's default rate.
    std::string name = REFRESH_RATES[i] == 0 ? "default" : std::to_string(REFRESH_RATES[i]);
    std::string where;
    if (display) {
      for (int r = 0; r < RESOLUTION_COUNT; ++r) {
        // A resolution is named only if the display offers it and offers this rate at it.
        if (resolutionOffered(offered, r) && rateOffered(offered, r, i)) {
          where += " " + std::to_string(RESOLUTIONS[r].width) + "x" +
                   std::to_string(RESOLUTIONS[r].height);
        }
      }
      // " none" tells a display that shows no resolution at this rate apart from no display at
      // all, whose rows stay empty.
      if (where.empty()) where = " none";
    }
    std::printf("  %d  %-8s%s\n", i, name.c_str(), where.c_str());
  }
  if (display) {
    std::printf("This display runs at %dx%d, %d bits, %s.\n", desktop.width, desktop.height,
                desktop.colourBits,
                desktop.refreshRate == 0 ? "reporting no refresh rate"
                                         : (std::to_string(desktop.refreshRate) + " Hz").c_str());
  } else {
    std::printf("No display: which modes it offers cannot be told.\n");
  }
  DisplaySettings current;
  // The settings file's line is printed only when the file can be read.
  if (readCurrentSettings(settingsPath(), current)) {
    std::printf("%s now asks for %s.\n", platform::shownSettingsFile(SETTINGS_FILE_NAME).c_str(),
                describeSettings(current).c_str());
  }
  listFrameRates();
  return CONFIG_EXIT_WRITTEN;
}

int writeFromArguments(int argc, char** argv, bool displayPresent) {
  DisplaySettings settings = defaultSettings();
  DisplaySettings current;
  // An out-of-range index in the file leaves the default in place of it.
  if (readCurrentSettings(settingsPath(), current)) {
    // Keep what the file had where it named a table entry.
    if (current.resolutionIndex >= 0 && current.resolutionIndex < RESOLUTION_COUNT)
      settings.resolutionIndex = current.resolutionIndex;
    if (current.colourDepthIndex >= 0 && current.colourDepthIndex < COLOUR_DEPTH_COUNT)
      settings.colourDepthIndex = current.colourDepthIndex;
    if (current.refreshIndex >= 0 && current.refreshIndex < REFRESH_RATE_COUNT)
      settings.refreshIndex = current.refreshIndex;
  }

  // Everything is checked before anything is written: a bad argument leaves both files alone.
  bool displayGiven = false;
  // Stays empty until a frame-rate option is seen; of several, the last one wins.
  std::optional<FramePace> pace;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    bool hasValue = false;
    // The "--name=value" form splits at the first '=': "--max-fps=60" becomes option "--max-fps"
    // with value "60". Only arguments starting with "--" are split.
    const size_t equals = option.find('=');
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.erase(equals);
      hasValue = true;
    } else if (option == "--resolution" || option == "--depth" || option == "--refresh" ||
               option == "--max-fps") {
      // A valued option given last, with nothing after it, fails; otherwise the next argument is
      // consumed as its value.
      if (i + 1 >= argc) return fail(option + " needs a value (see --help)");
      value = argv[++i];
      hasValue = true;
    }
    // Marks that the settings file is to be written; a bad value still fails further down before
    // anything is written.
    if (option == "--resolution" || option == "--depth" || option == "--refresh") {
      displayGiven = true;
    }
    // "--vsync=1" or "--flat-out=x" reach here with a value and are refused.
    if ((option == "--vsync" || option == "--flat-out") && hasValue) {
      return fail(option + " takes no value");
    }
    if (option == "--max-fps") {
      int framesPerSecond = 0;
      if (!parseFrameCap(value, framesPerSecond)) {
        return fail("unknown frame rate '" + value + "': --max-fps takes a whole number of " +
                    "frames a second from " + std::to_string(MIN_FRAME_CAP) + " to " +
                    std::to_string(MAX_FRAME_CAP));
      }
      pace = frameCap(framesPerSecond);
    } else if (option == "--vsync") {
      pace = FramePace{PaceKind::Display, 0};
    } else if (option == "--flat-out") {
      pace = FramePace{};
    } else if (option == "--resolution") {
      const int index = resolutionIndexOf(value);
      if (index < 0) {
        return fail("unknown resolution '" + value +
                    "': use one of 640x480 800x600 1024x768 1152x864 1280x1024 1600x1200");
      }
      settings.resolutionIndex = index;
    } else if (option == "--depth") {
      const int index = colourDepthIndexOf(value);
      if (index < 0) return fail("unknown colour depth '" + value + "': use 16 or 32");
      settings.colourDepthIndex = index;
    } else if (option == "--refresh") {
      const int index = refreshIndexOf(value);
      if (index < 0) {
        return fail("unknown refresh rate '" + value +
                    "': use one of 60 70 72 75 85 100 120 default");
      }
      settings.refreshIndex = index;
    } else {
      // Anything else, including a non-option word or "--list", "--help" or "--version" given
      // alongside other arguments, prints the usage and fails.
      printUsage(stderr);
      return fail("unknown argument '" + std::string(argv[i]) + "'");
    }
  }

  // Only a frame rate was given: just the options file is written and the settings file is left as
  // it is.
  if (!displayGiven && pace) return writeChosenPace(*pace);

  // Not an error: the settings may be meant for another screen. The game says so if not.
  if (displayPresent) {
    const std::vector<platform::DisplayMode> offered = platform::availableDisplayModes();
    // An empty list means the display's modes cannot be told, so no note is given.
    if (!offered.empty() &&
        !rateOffered(offered, settings.resolutionIndex, settings.refreshIndex)) {
      std::fprintf(stderr, "config: note: this display does not offer %s\n",
                   describeSettings(settings).c_str());
    }
  }
  // The settings are written first; if that fails, the pace is not written, but if the pace fails
  // afterwards, the written settings stay and the pace's status is returned.
  const int status = writeChosenSettings(settings);
  if (status != CONFIG_EXIT_WRITTEN || !pace) return status;
  return writeChosenPace(*pace);
}

}  // namespace

// Fills `whyNot` only on failure, and also prints the error through fail.
int writeChosenSettings(const DisplaySettings& settings, std::string* whyNot) {
  std::string error;
  if (!writeSettingsAtomically(settingsPath(), settings, error)) {
    if (whyNot != nullptr) *whyNot = error;
    return fail(error);
  }
  std::printf("Wrote %s: %s\n", platform::shownSettingsFile(SETTINGS_FILE_NAME).c_str(),
              describeSettings(settings).c_str());
  return CONFIG_EXIT_WRITTEN;
}

// Same shape as writeChosenSettings, for the options file.
int writeChosenPace(const FramePace& pace, std::string* whyNot) {
  std::string error;
  if (!writeOptionsFile(optionsPath(), pace, error)) {
    if (whyNot != nullptr) *whyNot = error;
    return fail(error);
  }
  std::printf("Wrote %s: frame rate %s\n", platform::shownSettingsFile(OPTIONS_FILE_NAME).c_str(),
              describePace(pace).c_str());
  return CONFIG_EXIT_WRITTEN;
}

// --help, -h, --version and --list are recognised only as the sole argument; with other arguments
// they go to writeFromArguments and are refused there as unknown.
int runConfigCommandLine(int argc, char** argv, bool displayPresent) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return CONFIG_EXIT_WRITTEN;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("config %s\n", TARNAVEL_VERSION);
    return CONFIG_EXIT_WRITTEN;
  }
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return listModes(displayPresent);
  return writeFromArguments(argc, argv, displayPresent);
}
