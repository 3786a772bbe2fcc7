// Which requested modes a display accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"

namespace {

using platform::DisplayMode;

struct MatchCase {
  const char* name;
  std::vector<DisplayMode> offered;
  DisplayMode requested;
  bool accepted;
};

// A display that reports a single mode with rate 0.
const std::vector<DisplayMode> XVFB = {{1024, 768, 24, 0}};
// A display that reports several rates for the same resolution, with 85 offered only at 1024 x
// 768.
const std::vector<DisplayMode> MONITOR = {{1280, 1024, 24, 75},
                                          {1280, 1024, 24, 60},
                                          {1024, 768, 24, 85},
                                          {1024, 768, 24, 60},
                                          {800, 600, 24, 60}};

// The rows show that an offered rate of 0 takes any requested rate, and that a requested rate of 0
// takes any rate of that resolution. Requested depths of 16 and 32 match an offered 24, while 8
// does not. A rate counts only when it is offered for the same resolution.
const MatchCase MATCH_CASES[] = {
    {"DisplayWithoutRatesTakesAnyRate", XVFB, {1024, 768, 32, 75}, true},
    {"DisplayWithoutRatesTakesSixteenBits", XVFB, {1024, 768, 16, 120}, true},
    {"ResolutionNotOffered", XVFB, {1600, 1200, 32, 75}, false},
    {"SameWidthOtherHeight", XVFB, {1024, 600, 32, 0}, false},
    {"ExactRate", MONITOR, {1280, 1024, 32, 75}, true},
    {"RateNotOffered", MONITOR, {1280, 1024, 32, 85}, false},
    {"RateZeroMeansWhateverItRuns", MONITOR, {800, 600, 32, 0}, true},
    {"OtherResolutionsRateDoesNotCount", MONITOR, {800, 600, 32, 85}, false},
    {"OddColourDepth", MONITOR, {800, 600, 8, 60}, false},
    {"NothingOffered", {}, {640, 480, 32, 0}, false},
};

class DisplayMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DisplayMatchTest, AcceptsWhatTheDisplayOffers) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(platform::displayOffersMode(c.offered, c.requested), c.accepted);
}

// Each row's name becomes its test name, so names must stay unique and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Table, DisplayMatchTest, ::testing::ValuesIn(MATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
