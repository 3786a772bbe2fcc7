/*
 * Holds the display-free steps of the configuration program: reading and writing QVX.cfg's
 * fixed-size record, writing the options file, turning command-line text into table indices, and
 * choosing the table resolutions and rates the dialog offers. Both writers go through
 * writeFileMakingFolder, which creates a missing folder and then replaces the file through
 * platform::writeFileAtomically. The offer functions build on each other: resolutionOffered and
 * rateOffered ask platform::displayOffersMode about one table entry at 32 bits, and
 * dialogResolutions and dialogRates combine their answers.
 */
#include "tools/config/settings_writer.h"

#include <system_error>

#include "app/options_file.h"
#include "platform/files.h"
#include "platform/folders.h"

bool readCurrentSettings(const std::filesystem::path& path, DisplaySettings& settings) {
  uint8_t bytes[SETTINGS_FILE_SIZE] = {};
  // Anything other than exactly SETTINGS_FILE_SIZE bytes, including a missing file, counts as no
  // current settings, and settings is then left untouched.
  if (readSettingsBytes(path, bytes) != int(SETTINGS_FILE_SIZE)) return false;
  settings = decodeSettings(bytes, SETTINGS_FILE_SIZE);
  return true;
}

DisplaySettings defaultSettings() {
  DisplaySettings settings;
  settings.optionByte = 1;  // full screen: the only way the game runs
  settings.resolutionIndex = DEFAULT_MODE_RESOLUTION_INDEX;
  settings.colourDepthIndex = DEFAULT_MODE_DEPTH_INDEX;
  settings.refreshIndex = DEFAULT_MODE_RATE_INDEX;
  return settings;
}

bool writeFileMakingFolder(const std::filesystem::path& path, const uint8_t* bytes, size_t size,
                           std::string& error) {
  const std::filesystem::path folder = path.parent_path();
  std::error_code code;
  // A bare file name has an empty parent, so nothing is created; the error_code overloads report
  // failures in code instead of throwing.
  if (!folder.empty() && !std::filesystem::is_directory(folder, code)) {
    std::filesystem::create_directories(folder, code);
    if (code) {
      error = "cannot create " + platform::shownPath(folder) + ": " + code.message();
      return false;
    }
  }
  return platform::writeFileAtomically(path, bytes, size, error);
}

bool writeSettingsAtomically(const std::filesystem::path& path, const DisplaySettings& settings,
                             std::string& error) {
  uint8_t bytes[SETTINGS_FILE_SIZE];
  encodeSettings(settings, bytes);
  return writeFileMakingFolder(path, bytes, sizeof bytes, error);
}

// The options file's writer lives here rather than in app/options_file.cpp, which the game links
// without a platform backend: it shares QVX.cfg's folder making and atomic replacement.
bool writeOptionsFile(const std::filesystem::path& path, const FramePace& pace,
                      std::string& error) {
  std::string oldText;
  // The current text is read first so optionsWithPace can build on it; a read failure stops before
  // anything is written, with the path put in front of the reason.
  if (!readOptionsText(path, oldText, error)) {
    error = platform::shownPath(path) + " " + error;
    return false;
  }
  const std::string text = optionsWithPace(oldText, pace);
  return writeFileMakingFolder(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               error);
}

int resolutionIndexOf(const std::string& text) {
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    // Builds each table name the way the command line spells it, such as "1024x768", and compares
    // the whole text, so "1024 x 768" is not found.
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
  // The word default maps straight to DEFAULT_RATE_INDEX; entries with rate 0 are skipped, so "0"
  // never matches a table entry.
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
  // Only width and height come from the table; the query fixes depth 32 and rate 0.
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
    // A mode listed at this resolution with rate 0 does not count as a reported rate.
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
  // When the display matches no table resolution, every table index is offered instead of an empty
  // list.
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
    // Entries with rate 0 are skipped here, so such an entry can only enter through the final
    // push, never twice.
    if (REFRESH_RATES[i] == 0) continue;
    const bool listed = reports && rateOffered(offered, resolutionIndex, i);
    // The wanted rate is added even when the display reports no rates for this resolution, as long
    // as rateOffered accepts it, and unconditionally when the display shows no table resolution at
    // all.
    const bool wanted = i == wantedRate &&
                        (noneOffered || rateOffered(offered, resolutionIndex, i));
    if (listed || wanted) indices.push_back(i);
  }
  // The display default is always added last, whatever the display reports.
  indices.push_back(DEFAULT_RATE_INDEX);
  return indices;
}
