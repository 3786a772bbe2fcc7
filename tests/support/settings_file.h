// The display settings file as the tests write it: the settings a choice of table indexes makes,
// and the file's 13 bytes holding them (app/display_modes.h). Header-only, so that the tests of
// every build (the Windows one's too) take it in as it is. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/display_modes.h"

namespace testsupport {

// The settings of the table indexes `resolution`, `depth` and `refresh`, with `option` as the
// option byte (the configuration program writes 1).
inline DisplaySettings settingsOf(int32_t resolution, int32_t depth, int32_t refresh,
                                  uint8_t option = 1) {
  DisplaySettings settings;
  settings.optionByte = option;
  settings.resolutionIndex = resolution;
  settings.colourDepthIndex = depth;
  settings.refreshIndex = refresh;
  return settings;
}

// The settings file's bytes holding `settings`.
inline std::vector<uint8_t> settingsFileBytes(const DisplaySettings& settings) {
  uint8_t bytes[SETTINGS_FILE_SIZE];
  encodeSettings(settings, bytes);
  return std::vector<uint8_t>(bytes, bytes + SETTINGS_FILE_SIZE);
}

}  // namespace testsupport
