// The configuration dialog's choices, without a display: which of the game's resolutions and
// refresh rates it offers for what the display reports. Expected indices are those of the
// tables in app/display_modes.h: resolutions 0 640x480, 1 800x600, 2 1024x768, 3 1152x864,
// 4 1280x1024, 5 1600x1200; rates 0 60, 1 70, 2 72, 3 75, 4 85, 5 100, 6 120 Hz, 7 the
// display's default.
#include "tools/config/settings_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Modes = std::vector<platform::DisplayMode>;

// A monitor with a few rates at two of the table's sizes, and one size the table lacks.
const Modes MONITOR = {
    {1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 32, 85}, {1920, 1080, 32, 60}};
// A display that reports no rate (as Xvfb does): 0 Hz.
const Modes NO_RATES = {{1024, 768, 24, 0}, {640, 480, 24, 0}};
// A display showing none of the table's sizes.
const Modes NONE_OF_OURS = {{1366, 768, 32, 60}};

struct ResolutionCase {
  const char* name;
  Modes offered;
  std::vector<int> expected;
};

const ResolutionCase RESOLUTION_CASES[] = {
    {"only the table's sizes the display shows", MONITOR, {1, 2}},
    {"whatever depth the display reports", NO_RATES, {0, 2}},
    {"none of ours: the whole table", NONE_OF_OURS, {0, 1, 2, 3, 4, 5}},
    {"nothing reported: the whole table", {}, {0, 1, 2, 3, 4, 5}},
};

TEST(DialogResolutions, AreTheTablesSizesTheDisplayShowsOrAllWhenItShowsNone) {
  for (const ResolutionCase& c : RESOLUTION_CASES) {
    EXPECT_EQ(dialogResolutions(c.offered), c.expected) << c.name;
  }
}

struct RateCase {
  const char* name;
  Modes offered;
  int resolution;
  int wanted;
  std::vector<int> expected;
};

const RateCase RATE_CASES[] = {
    {"the rates reported at the size, and the default", MONITOR, 2, 3, {0, 3, 7}},
    {"a wanted rate the size lacks is not offered", MONITOR, 2, 4, {0, 3, 7}},
    {"each size has its own rates", MONITOR, 1, 0, {4, 7}},
    {"no rates reported: the wanted one, as the display may take it", NO_RATES, 2, 3, {3, 7}},
    {"no rates reported and the default wanted: the default alone", NO_RATES, 2, 7, {7}},
    {"none of our sizes: the wanted rate is kept", NONE_OF_OURS, 2, 5, {5, 7}},
    {"none of our sizes, the default wanted", NONE_OF_OURS, 2, 7, {7}},
};

TEST(DialogRates, AreTheReportedOnesTheWantedOneWhereTakenAndTheDefault) {
  for (const RateCase& c : RATE_CASES) {
    EXPECT_EQ(dialogRates(c.offered, c.resolution, c.wanted), c.expected) << c.name;
  }
}

}  // namespace
