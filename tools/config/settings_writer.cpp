#include "tools/config/settings_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool readCurrentSettings(const std::string& path, DisplaySettings& settings) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t bytes[SETTINGS_FILE_SIZE] = {};
  const size_t size = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  if (size != SETTINGS_FILE_SIZE) return false;
  settings = decodeSettings(bytes, size);
  return true;
}

DisplaySettings defaultSettings() {
  DisplaySettings settings;
  settings.optionByte = 1;  // full screen: the only way the game runs
  settings.resolutionIndex = 2;
  settings.colourDepthIndex = 1;
  settings.refreshIndex = 3;
  return settings;
}

bool writeSettingsAtomically(const std::string& path, const DisplaySettings& settings,
                             std::string& error) {
  uint8_t bytes[SETTINGS_FILE_SIZE];
  encodeSettings(settings, bytes);

  std::string temporary = path + ".XXXXXX";
  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  fchmod(descriptor, 0644);
  size_t written = 0;
  while (written < sizeof bytes) {
    const ssize_t n = write(descriptor, bytes + written, sizeof bytes - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + temporary + ": " + std::strerror(errno);
      close(descriptor);
      unlink(temporary.c_str());
      return false;
    }
    written += size_t(n);
  }
  if (fsync(descriptor) != 0 || close(descriptor) != 0) {
    error = "cannot finish writing " + temporary + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

int resolutionIndexOf(const std::string& text) {
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    const std::string name = std::to_string(RESOLUTIONS[i].width) + "x" +
                             std::to_string(RESOLUTIONS[i].height);
    if (text == name) return i;
  }
  return -1;
}

int colourDepthIndexOf(const std::string& text) {
  for (int i = 0; i < COLOUR_DEPTH_COUNT; ++i) {
    if (text == std::to_string(COLOUR_DEPTHS[i])) return i;
  }
  return -1;
}

int refreshIndexOf(const std::string& text) {
  if (text == "default") return DEFAULT_RATE_INDEX;
  for (int i = 0; i < REFRESH_RATE_COUNT; ++i) {
    if (REFRESH_RATES[i] != 0 && text == std::to_string(REFRESH_RATES[i])) return i;
  }
  return -1;
}

std::string describeSettings(const DisplaySettings& settings) {
  const ChosenMode mode = modeFromSettings(settings);
  std::string text = std::to_string(mode.width) + " x " + std::to_string(mode.height) + ", " +
                     std::to_string(mode.colourBits) + " bits, ";
  text += mode.refreshRate == 0 ? std::string("display default rate")
                                : std::to_string(mode.refreshRate) + " Hz";
  return text;
}

bool resolutionOffered(const std::vector<platform::DisplayMode>& offered, int resolutionIndex) {
  if (resolutionIndex < 0 || resolutionIndex >= RESOLUTION_COUNT) return false;
  const Resolution& r = RESOLUTIONS[resolutionIndex];
  return platform::displayOffersMode(offered, {r.width, r.height, 32, 0});
}

bool rateOffered(const std::vector<platform::DisplayMode>& offered, int resolutionIndex,
                 int refreshIndex) {
  if (resolutionIndex < 0 || resolutionIndex >= RESOLUTION_COUNT) return false;
  if (refreshIndex < 0 || refreshIndex >= REFRESH_RATE_COUNT) return false;
  const Resolution& r = RESOLUTIONS[resolutionIndex];
  return platform::displayOffersMode(offered, {r.width, r.height, 32, REFRESH_RATES[refreshIndex]});
}

bool displayReportsRates(const std::vector<platform::DisplayMode>& offered, int resolutionIndex) {
  if (resolutionIndex < 0 || resolutionIndex >= RESOLUTION_COUNT) return false;
  const Resolution& r = RESOLUTIONS[resolutionIndex];
  for (const platform::DisplayMode& mode : offered) {
    if (mode.width == r.width && mode.height == r.height && mode.refreshRate != 0) return true;
  }
  return false;
}

bool noResolutionOffered(const std::vector<platform::DisplayMode>& offered) {
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    if (resolutionOffered(offered, i)) return false;
  }
  return true;
}

std::vector<int> dialogResolutions(const std::vector<platform::DisplayMode>& offered) {
  const bool all = noResolutionOffered(offered);
  std::vector<int> indices;
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    if (all || resolutionOffered(offered, i)) indices.push_back(i);
  }
  return indices;
}

std::vector<int> dialogRates(const std::vector<platform::DisplayMode>& offered, int resolutionIndex,
                             int wantedRate) {
  const bool noneOffered = noResolutionOffered(offered);
  std::vector<int> indices;
  const bool reports = displayReportsRates(offered, resolutionIndex);
  for (int i = 0; i < REFRESH_RATE_COUNT; ++i) {
    if (REFRESH_RATES[i] == 0) continue;
    const bool listed = reports && rateOffered(offered, resolutionIndex, i);
    const bool wanted = i == wantedRate &&
                        (noneOffered || rateOffered(offered, resolutionIndex, i));
    if (listed || wanted) indices.push_back(i);
  }
  indices.push_back(DEFAULT_RATE_INDEX);
  return indices;
}
