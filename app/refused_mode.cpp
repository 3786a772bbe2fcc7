#include "app/refused_mode.h"

#include <cstdio>
#include <set>

namespace {

constexpr const char* PREFIX = "Tarnavel 3D";

std::string sizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string rateText(int rate) {
  return rate == 0 ? "an unreported rate" : std::to_string(rate) + " Hz";
}

}  // namespace

std::string describeRefusedMode(const platform::DisplayMode& asked,
                                const std::vector<platform::DisplayMode>& offered) {
  const std::string size = sizeText(asked.width, asked.height);
  std::string line = std::string(PREFIX) + ": the display does not offer " + size;
  line += asked.refreshRate == 0 ? " at its own rate"
                                 : " at " + std::to_string(asked.refreshRate) + " Hz";
  line += " (" + std::to_string(asked.colourBits) + " bits); at " + size + " it offers ";
  std::set<int> rates;
  for (const platform::DisplayMode& mode : offered) {
    if (mode.width == asked.width && mode.height == asked.height) rates.insert(mode.refreshRate);
  }
  if (rates.empty()) {
    line += "no mode";
  } else {
    bool first = true;
    for (int rate : rates) {
      line += (first ? "" : ", ") + rateText(rate);
      first = false;
    }
  }
  line += ". Run config to choose another mode.";
  return line;
}

void reportRefusedMode(const platform::DisplayMode& asked) {
  const std::string line = describeRefusedMode(asked, platform::availableDisplayModes());
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}
