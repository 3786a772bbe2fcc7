#include "app/display_settings.h"

#include <cstdio>

#include "app/render_window.h"
#include "platform/dialogs.h"
#include "platform/process.h"

bool readSettingsFile(const char* path, DisplaySettings& settings) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t bytes[SETTINGS_FILE_SIZE] = {};
  const size_t size = std::fread(bytes, 1, SETTINGS_FILE_SIZE, file);
  std::fclose(file);
  settings = decodeSettings(bytes, size);
  return true;
}

bool readDisplaySettings(const char* title, platform::InstanceHandle instance) {
  DisplaySettings settings;
  if (!readSettingsFile(SETTINGS_FILE_NAME, settings)) {
    platform::LaunchedProgram config;
    if (!platform::launchProgram("open", CONFIG_PROGRAM_NAME, config)) {
      platform::showMessageBox("Error executing config program", "WAIT FOR CONFIG ERROR",
                               platform::MessageIcon::Information);
    } else if (!platform::waitForProgram(config)) {
      platform::showMessageBox("Error waiting for program to start", "WAIT FOR CONFIG ERROR",
                               platform::MessageIcon::Information);
      return false;
    }
    // Only the file the configuration program leaves behind counts, not its exit code.
    if (!readSettingsFile(SETTINGS_FILE_NAME, settings)) settings = DisplaySettings{};
  }

  const ChosenMode mode = modeFromSettings(settings);
  if (!createRenderWindow(title, instance, mode.width, mode.height, mode.colourBits,
                          mode.refreshRate, fullScreen)) {
    platform::showMessageBox("AHH... It blew up creating the window!", "SHUTDOWN ERROR",
                             platform::MessageIcon::Information);
    return false;
  }
  return true;
}
