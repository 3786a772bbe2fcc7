#include "app/refused_mode.h"

#include <set>

#include "app/game_log.h"

namespace {

constexpr const char* PREFIX = "Tarnavel 3D";
// The configuration program as the player finds it: the Start menu's name for it, and its own.
constexpr const char* CONFIG_NAMES = "\"Tarnavel 3D display mode\" (config)";

std::string sizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string rateText(int rate) {
  return rate == 0 ? "an unreported rate" : std::to_string(rate) + " Hz";
}

// The two halves both texts share: "1024x768 at 85 Hz (32 bits)", the mode asked for, and
// "60 Hz, 75 Hz", what the display offers at its size ("no mode" when nothing).
std::string askedText(const platform::DisplayMode& asked) {
  return sizeText(asked.width, asked.height) +
         (asked.refreshRate == 0 ? " at its own rate"
                                 : " at " + std::to_string(asked.refreshRate) + " Hz") +
         " (" + std::to_string(asked.colourBits) + " bits)";
}

std::string offeredText(const platform::DisplayMode& asked,
                        const std::vector<platform::DisplayMode>& offered) {
  std::set<int> rates;
  for (const platform::DisplayMode& mode : offered) {
    if (mode.width == asked.width && mode.height == asked.height) rates.insert(mode.refreshRate);
  }
  if (rates.empty()) return "no mode";
  std::string text;
  for (int rate : rates) text += (text.empty() ? "" : ", ") + rateText(rate);
  return text;
}

}  // namespace

std::string describeRefusedMode(const platform::DisplayMode& asked,
                                const std::vector<platform::DisplayMode>& offered) {
  return std::string(PREFIX) + ": the display does not offer " + askedText(asked) + "; at " +
         sizeText(asked.width, asked.height) + " it offers " + offeredText(asked, offered) +
         ". Run config to choose another mode.";
}

std::string explainRefusedMode(const platform::DisplayMode& asked,
                               const std::vector<platform::DisplayMode>& offered) {
  return "The display does not offer " + askedText(asked) + ".\nAt " +
         sizeText(asked.width, asked.height) + " it offers " + offeredText(asked, offered) +
         ".\nChoose another mode with " + CONFIG_NAMES + ".";
}

std::string reportRefusedMode(const platform::DisplayMode& asked) {
  const std::vector<platform::DisplayMode> offered = platform::availableDisplayModes();
  sayError(describeRefusedMode(asked, offered));
  return explainRefusedMode(asked, offered);
}
