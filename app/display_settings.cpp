#include "app/display_settings.h"

#include "app/game_log.h"
#include "app/render_window.h"
#include "platform/folders.h"
#include "platform/process.h"

bool readSettingsFile(const std::filesystem::path& path, DisplaySettings& settings) {
  uint8_t bytes[SETTINGS_FILE_SIZE] = {};
  const int size = readSettingsBytes(path, bytes);
  if (size < 0) return false;
  settings = decodeSettings(bytes, size_t(size));
  return true;
}

bool readDisplaySettings(const char* title, platform::InstanceHandle instance) {
  const std::filesystem::path settingsPath = platform::settingsFile(SETTINGS_FILE_NAME);
  DisplaySettings settings;
  if (!readSettingsFile(settingsPath, settings)) {
    platform::LaunchedProgram config;
    if (!platform::launchProgram("open", CONFIG_PROGRAM_NAME, config)) {
      showGameMessage("Error executing config program", "WAIT FOR CONFIG ERROR",
                      platform::MessageIcon::Information);
    } else if (!platform::waitForProgram(config)) {
      showGameMessage("Error waiting for program to start", "WAIT FOR CONFIG ERROR",
                      platform::MessageIcon::Information);
      return false;
    }
    // Only the file the configuration program leaves behind counts, not its exit code.
    if (!readSettingsFile(settingsPath, settings)) settings = DisplaySettings{};
  }

  const ChosenMode mode = modeFromSettings(settings);
  if (!createRenderWindow(title, instance, mode.width, mode.height, mode.colourBits,
                          mode.refreshRate, fullScreen)) {
    showGameMessage(windowFailureText().c_str(), "SHUTDOWN ERROR",
                    platform::MessageIcon::Information);
    return false;
  }
  return true;
}
