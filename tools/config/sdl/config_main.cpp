// The configuration program on Linux: chooses the game's display mode and frame rate and writes
// "QVX.cfg" and "Options.cfg" in the working directory. The game launches it, with no arguments,
// when QVX.cfg is missing.
//
//   config                         a small dialog (OK writes both files, Cancel neither)
//   config --resolution ... / --max-fps ... / --list / --version / --help
//                                  the command line of every system (config_command_line.h)
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "app/options_file.h"
#include "platform/folders.h"
#include "tools/config/config_command_line.h"
#include "tools/config/sdl/config_dialog.h"
#include "tools/config/settings_writer.h"

namespace {

bool haveDisplay() {
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

int runDialog() {
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "config: no display to show the dialog on; use --resolution, --depth and "
                 "--refresh (see --help)\n");
    return CONFIG_EXIT_NO_DIALOG;
  }
  useUtf8Characters();
  DisplaySettings settings = defaultSettings();
  DisplaySettings current;
  const bool haveCurrent = readCurrentSettings(platform::settingsFile(SETTINGS_FILE_NAME), current);
  // A faulty options file offers its default; OK then writes a clean one.
  const FramePace currentPace = readOptionsFile(platform::settingsFile(OPTIONS_FILE_NAME)).pace;
  FramePace pace;
  DialogResult result = showConfigDialog(haveCurrent ? &current : nullptr, currentPace, settings,
                                         pace);
  if (result == DialogResult::Failed) return CONFIG_EXIT_NO_DIALOG;
  if (result == DialogResult::Cancelled) return CONFIG_EXIT_CANCELLED;
  const int status = writeChosenSettings(settings);
  if (status != CONFIG_EXIT_WRITTEN) return status;
  return writeChosenPace(pace);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runDialog();
  return runConfigCommandLine(argc, argv, haveDisplay());
}
