// The display modes the settings file can name, and the 13-byte "QVX.cfg" format: one definition,
// so that the game and the configuration program read the same tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/little_endian.h"

struct Resolution {
  int width;   // pixels
  int height;  // pixels
};

// resolutionIndex -> resolution.
constexpr Resolution RESOLUTIONS[] = {
    {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200},
};
constexpr int RESOLUTION_COUNT = int(sizeof RESOLUTIONS / sizeof RESOLUTIONS[0]);

// colourDepthIndex -> bits per pixel.
constexpr int COLOUR_DEPTHS[] = {16, 32};
constexpr int COLOUR_DEPTH_COUNT = int(sizeof COLOUR_DEPTHS / sizeof COLOUR_DEPTHS[0]);

// refreshIndex -> Hz. The last entry, 0, is the display's own default rate.
constexpr int REFRESH_RATES[] = {60, 70, 72, 75, 85, 100, 120, 0};
constexpr int REFRESH_RATE_COUNT = int(sizeof REFRESH_RATES / sizeof REFRESH_RATES[0]);
constexpr int DEFAULT_RATE_INDEX = REFRESH_RATE_COUNT - 1;  // the display's own rate
static_assert(REFRESH_RATES[DEFAULT_RATE_INDEX] == 0, "the last rate is the display's own");

// What a field that is missing or out of its table gives.
constexpr int DEFAULT_WIDTH = 1024;
constexpr int DEFAULT_HEIGHT = 768;
constexpr int DEFAULT_COLOUR_BITS = 32;
constexpr int DEFAULT_REFRESH_RATE = 75;

// The index of a width x height in RESOLUTIONS, of a depth in COLOUR_DEPTHS, of a rate in
// REFRESH_RATES (0: the display's own); -1 when the table has no such entry.
constexpr int indexOfResolution(int width, int height) {
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    if (RESOLUTIONS[i].width == width && RESOLUTIONS[i].height == height) return i;
  }
  return -1;
}
constexpr int indexOfColourDepth(int bits) {
  for (int i = 0; i < COLOUR_DEPTH_COUNT; ++i) {
    if (COLOUR_DEPTHS[i] == bits) return i;
  }
  return -1;
}
constexpr int indexOfRefreshRate(int rate) {
  for (int i = 0; i < REFRESH_RATE_COUNT; ++i) {
    if (REFRESH_RATES[i] == rate) return i;
  }
  return -1;
}

// The default mode as the settings file names it: its index in each table.
constexpr int DEFAULT_MODE_RESOLUTION_INDEX = indexOfResolution(DEFAULT_WIDTH, DEFAULT_HEIGHT);
constexpr int DEFAULT_MODE_DEPTH_INDEX = indexOfColourDepth(DEFAULT_COLOUR_BITS);
constexpr int DEFAULT_MODE_RATE_INDEX = indexOfRefreshRate(DEFAULT_REFRESH_RATE);
static_assert(DEFAULT_MODE_RESOLUTION_INDEX >= 0 && DEFAULT_MODE_DEPTH_INDEX >= 0 &&
                  DEFAULT_MODE_RATE_INDEX >= 0,
              "the default mode is in the tables");

// The settings file's name and size. Where it lies is platform::settingsFile's: the working
// directory on Linux, Tarnavel\ in %LOCALAPPDATA% on Windows.
constexpr const char* SETTINGS_FILE_NAME = "QVX.cfg";
constexpr size_t SETTINGS_FILE_SIZE = 13;

// The content of "QVX.cfg": offset 0 optionByte, then three signed 32-bit little-endian indexes
// at offsets 1, 5 and 9.
struct DisplaySettings {
  uint8_t optionByte = 0;        // written by the configuration program; no effect on the game
  int32_t resolutionIndex = -1;  // -1: not given, the default applies
  int32_t colourDepthIndex = -1;
  int32_t refreshIndex = -1;
};

// The mode the game asks the display for.
struct ChosenMode {
  int width = DEFAULT_WIDTH;
  int height = DEFAULT_HEIGHT;
  int colourBits = DEFAULT_COLOUR_BITS;
  int refreshRate = DEFAULT_REFRESH_RATE;  // 0: the display's own default rate
};

// Maps each index through its table; an index outside its table keeps that part's default,
// independently of the other two.
constexpr ChosenMode modeFromSettings(const DisplaySettings& settings) {
  ChosenMode mode;
  if (settings.resolutionIndex >= 0 && settings.resolutionIndex < RESOLUTION_COUNT) {
    mode.width = RESOLUTIONS[settings.resolutionIndex].width;
    mode.height = RESOLUTIONS[settings.resolutionIndex].height;
  }
  if (settings.colourDepthIndex >= 0 && settings.colourDepthIndex < COLOUR_DEPTH_COUNT) {
    mode.colourBits = COLOUR_DEPTHS[settings.colourDepthIndex];
  }
  if (settings.refreshIndex >= 0 && settings.refreshIndex < REFRESH_RATE_COUNT) {
    mode.refreshRate = REFRESH_RATES[settings.refreshIndex];
  }
  return mode;
}

// Decodes the first `size` bytes of a settings file. Fields the bytes do not cover completely
// stay as in a default DisplaySettings (index -1, so their defaults apply). Reads nothing
// beyond SETTINGS_FILE_SIZE bytes.
inline DisplaySettings decodeSettings(const uint8_t* bytes, size_t size) {
  DisplaySettings settings;
  auto index = [&](size_t offset, int32_t& field) {
    if (size < offset + 4) return;
    field = int32_t(platform::readU32(bytes + offset));
  };
  if (size >= 1) settings.optionByte = bytes[0];
  index(1, settings.resolutionIndex);
  index(5, settings.colourDepthIndex);
  index(9, settings.refreshIndex);
  return settings;
}

// Reads the settings file at `path` into `bytes`, SETTINGS_FILE_SIZE of them at most (opened with
// the path itself, which on Windows keeps the player's folder in UTF-16). How many it read, or
// -1 when the file cannot be opened.
inline int readSettingsBytes(const std::filesystem::path& path,
                             uint8_t (&bytes)[SETTINGS_FILE_SIZE]) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  file.read(reinterpret_cast<char*>(bytes), SETTINGS_FILE_SIZE);
  return int(file.gcount());
}

// Encodes settings into the 13 bytes of the file.
inline void encodeSettings(const DisplaySettings& settings, uint8_t (&bytes)[SETTINGS_FILE_SIZE]) {
  bytes[0] = settings.optionByte;
  platform::writeU32(bytes + 1, uint32_t(settings.resolutionIndex));
  platform::writeU32(bytes + 5, uint32_t(settings.colourDepthIndex));
  platform::writeU32(bytes + 9, uint32_t(settings.refreshIndex));
}
