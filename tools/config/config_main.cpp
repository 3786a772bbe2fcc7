// The configuration program on Linux: chooses the game's display mode and writes "QVX.cfg" in
// the working directory. The game launches it, with no arguments, when that file is missing.
//
//   config                         a small dialog (OK writes the file, Cancel does not)
//   config --resolution ... / --list / --version / --help
//                                  the command line of every system (config_command_line.h)
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "platform/folders.h"
#include "tools/config/config_command_line.h"
#include "tools/config/config_dialog.h"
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
  DialogResult result = showConfigDialog(haveCurrent ? &current : nullptr, settings);
  if (result == DialogResult::Failed) return CONFIG_EXIT_NO_DIALOG;
  if (result == DialogResult::Cancelled) return CONFIG_EXIT_CANCELLED;
  return writeChosenSettings(settings);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runDialog();
  return runConfigCommandLine(argc, argv, haveDisplay());
}
