// The configuration program: chooses the game's display mode and writes "QVX.cfg" in the
// working directory. The game launches it, with no arguments, when that file is missing.
//
//   config                         a small dialog (OK writes the file, Cancel does not)
//   config --resolution 1024x768 --depth 32 --refresh 75|default
//                                  writes without a dialog; a value not given keeps the
//                                  current file's, or the game's default
//   config --list                  the game's modes and which of them this display offers
//   config --version               "config VERSION", the project's version
//
// Exit codes: 0 written (or listed), 1 cancelled, 2 bad arguments or the file could not be
// written, 3 no dialog could be shown.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "tools/config/config_dialog.h"
#include "tools/config/settings_writer.h"

namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_CANCELLED = 1;
constexpr int EXIT_BAD_USE = 2;
constexpr int EXIT_NO_DIALOG = 3;

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: config                     choose the display mode in a dialog\n"
               "       config --resolution WxH --depth 16|32 --refresh HZ|default\n"
               "                                  write the settings without a dialog\n"
               "       config --list              list the game's modes for this display\n"
               "       config --version           show the version and exit\n"
               "Writes %s in the working directory.\n"
               "Resolutions: 640x480 800x600 1024x768 1152x864 1280x1024 1600x1200\n"
               "Refresh rates: 60 70 72 75 85 100 120 default\n",
               SETTINGS_FILE_NAME);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "config: %s\n", message.c_str());
  return EXIT_BAD_USE;
}

bool haveDisplay() {
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

int listModes() {
  std::vector<platform::DisplayMode> offered;
  platform::DisplayMode desktop;
  const bool display = haveDisplay() && platform::desktopDisplayMode(desktop);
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
    std::string name = REFRESH_RATES[i] == 0 ? "default" : std::to_string(REFRESH_RATES[i]);
    std::string where;
    if (display) {
      for (int r = 0; r < RESOLUTION_COUNT; ++r) {
        if (resolutionOffered(offered, r) && rateOffered(offered, r, i)) {
          where += " " + std::to_string(RESOLUTIONS[r].width) + "x" +
                   std::to_string(RESOLUTIONS[r].height);
        }
      }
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
  if (readCurrentSettings(SETTINGS_FILE_NAME, current)) {
    std::printf("%s now asks for %s.\n", SETTINGS_FILE_NAME, describeSettings(current).c_str());
  }
  return EXIT_WRITTEN;
}

int writeFromArguments(int argc, char** argv) {
  DisplaySettings settings = defaultSettings();
  DisplaySettings current;
  if (readCurrentSettings(SETTINGS_FILE_NAME, current)) {
    // Keep what the file had where it named a table entry.
    if (current.resolutionIndex >= 0 && current.resolutionIndex < RESOLUTION_COUNT)
      settings.resolutionIndex = current.resolutionIndex;
    if (current.colourDepthIndex >= 0 && current.colourDepthIndex < COLOUR_DEPTH_COUNT)
      settings.colourDepthIndex = current.colourDepthIndex;
    if (current.refreshIndex >= 0 && current.refreshIndex < REFRESH_RATE_COUNT)
      settings.refreshIndex = current.refreshIndex;
  }

  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    std::string value;
    const size_t equals = option.find('=');
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.erase(equals);
    } else if (option == "--resolution" || option == "--depth" || option == "--refresh") {
      if (i + 1 >= argc) return fail(option + " needs a value (see --help)");
      value = argv[++i];
    }
    if (option == "--resolution") {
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
      printUsage(stderr);
      return fail("unknown argument '" + std::string(argv[i]) + "'");
    }
  }

  // Not an error: the settings may be meant for another screen. The game says so if not.
  if (haveDisplay()) {
    const std::vector<platform::DisplayMode> offered = platform::availableDisplayModes();
    if (!offered.empty() &&
        !rateOffered(offered, settings.resolutionIndex, settings.refreshIndex)) {
      std::fprintf(stderr, "config: note: this display does not offer %s\n",
                   describeSettings(settings).c_str());
    }
  }

  std::string error;
  if (!writeSettingsAtomically(SETTINGS_FILE_NAME, settings, error)) return fail(error);
  std::printf("Wrote %s: %s\n", SETTINGS_FILE_NAME, describeSettings(settings).c_str());
  return EXIT_WRITTEN;
}

int runDialog() {
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "config: no display to show the dialog on; use --resolution, --depth and "
                 "--refresh (see --help)\n");
    return EXIT_NO_DIALOG;
  }
  useUtf8Characters();
  DisplaySettings settings = defaultSettings();
  DisplaySettings current;
  const bool haveCurrent = readCurrentSettings(SETTINGS_FILE_NAME, current);
  DialogResult result = showConfigDialog(haveCurrent ? &current : nullptr, settings);
  if (result == DialogResult::Failed) return EXIT_NO_DIALOG;
  if (result == DialogResult::Cancelled) return EXIT_CANCELLED;
  std::string error;
  if (!writeSettingsAtomically(SETTINGS_FILE_NAME, settings, error)) return fail(error);
  std::printf("Wrote %s: %s\n", SETTINGS_FILE_NAME, describeSettings(settings).c_str());
  return EXIT_WRITTEN;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runDialog();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return EXIT_WRITTEN;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("config %s\n", TARNAVEL_VERSION);
    return EXIT_WRITTEN;
  }
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return listModes();
  return writeFromArguments(argc, argv);
}
