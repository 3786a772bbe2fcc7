#include "app/desktop_window.h"

#include "app/display_settings.h"
#include "app/game_log.h"
#include "app/render_window.h"
#include "platform/folders.h"

bool openDesktopWindow(const char* title, platform::InstanceHandle instance, int width,
                       int height) {
  DisplaySettings settings;
  // Missing: the defaults.
  readSettingsFile(platform::settingsFile(SETTINGS_FILE_NAME), settings);
  const int colourBits = modeFromSettings(settings).colourBits;
  if (!createRenderWindow(title, instance, width, height, colourBits, 0, 0)) {
    showGameMessage(windowFailureText().c_str(), "SHUTDOWN ERROR",
                    platform::MessageIcon::Information);
    return false;
  }
  return true;
}
