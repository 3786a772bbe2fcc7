// The frame paces, end to end: the real game and the real configuration program on an X server of
// their own. A cap stored by `config` (Options.cfg) holds the report's rate at the cap; --vsync
// sets the driver's swap interval and reads it back, or, where the driver has none to give (Mesa's
// software GLX on Xvfb has none), says so once and caps at the display's rate instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"

namespace fs = std::filesystem;

namespace {

using testsupport::GameReport;
using testsupport::holdKey;
using testsupport::pause;
using testsupport::readWhole;

// The desktop window's size: small, so that even a busy machine draws far more than the cap
// asks and the test sees the limiter, not the machine's speed.
constexpr const char* WINDOW_SIZE = "480x360";

class PacingEndToEnd : public testsupport::GameOnXvfb {
 protected:
  PacingEndToEnd() : GameOnXvfb("e2e_pacing", CONFIG_PROGRAM_PATH, GAME_DATA_DIR) {}

  void TearDown() override {
    GameOnXvfb::TearDown();
    unsetenv("TARNAVEL_TIMER_STATS");
  }

  // Starts the game in its desktop window with `options`, its statistics written to
  // stats.txt, and waits until it plays: its window focused and a frame drawn.
  void play(const std::vector<std::string>& options) {
    setenv("TARNAVEL_TIMER_STATS", (game_ / "stats.txt").c_str(), 1);
    std::vector<std::string> command = {GAME_PATH, "--window", WINDOW_SIZE};
    command.insert(command.end(), options.begin(), options.end());
    ASSERT_TRUE(game_.start(command));
    ASSERT_NO_FATAL_FAILURE(waitUntilPlaying());
  }

  // One value of the statistics file; -1 when it is not there.
  double stat(const std::string& key) {
    std::istringstream lines(readWhole(game_ / "stats.txt"));
    std::string name;
    double value = 0;
    while (lines >> name >> value) {
      if (name == key) return value;
    }
    return -1;
  }

  std::string log() { return readWhole(game_.stateHome() / "tarnavel" / "tarnavel.log"); }
};

// The report divides by whole seconds of the calendar, so a run of some 24 s reads within about
// 4 % of the rate drawn whichever way its ends fall; 28.5 to 31.5 leaves room for the rest.
TEST_F(PacingEndToEnd, ACapStoredByConfigHoldsTheReportsRateAtTheCap) {
  configure("--max-fps 30");
  ASSERT_NO_FATAL_FAILURE(play({}));
  holdKey("Up");
  pause(24500);
  const GameReport report = escapeAndFinish();
  ASSERT_TRUE(report.found);
  EXPECT_GE(report.fps, 28.5);
  EXPECT_LE(report.fps, 31.5);
  EXPECT_GT(report.rows, 0) << "the skier skied: the tick ran whatever the frames";
  EXPECT_NEAR(stat("frames_per_second"), 30.0, 0.6);
  EXPECT_NEAR(stat("ticks_per_second"), 1000.0, 20.0);
  EXPECT_NE(log().find("frame rate: at most 30 frames a second\n"), std::string::npos) << log();
}

TEST_F(PacingEndToEnd, VsyncSetsTheSwapIntervalAndReadsItBackOrCapsAtTheDisplaysRate) {
  ASSERT_NO_FATAL_FAILURE(play({"--vsync"}));
  pause(3000);
  escapeAndFinish();
  const std::string text = log();
  const size_t interval =
      text.find("frame rate: in step with the display (the command line); swap interval ");
  const std::string fallback = "the display's vertical sync is not available here";
  if (interval != std::string::npos) {
    // The driver paces the swaps: what was set is what it reads back, and it is a real interval.
    int set = 0, readBack = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("swap interval ", interval),
                          "swap interval %d set, %d read back", &set, &readBack),
              2)
        << text;
    EXPECT_NE(set, 0);
    EXPECT_EQ(readBack, set);
    EXPECT_EQ(game_.errors().find(fallback), std::string::npos) << game_.errors();
  } else {
    // No vertical sync from this driver: said once, and the frames capped at the display's rate
    // (Xvfb tells none, so 60).
    const std::string errors = game_.errors();
    const size_t said = errors.find(fallback);
    ASSERT_NE(said, std::string::npos) << errors << text;
    EXPECT_EQ(errors.find(fallback, said + 1), std::string::npos) << "said more than once";
    EXPECT_NE(errors.find("drawing at most 60 frames a second instead"), std::string::npos)
        << errors;
    EXPECT_NE(text.find(fallback), std::string::npos) << "the log keeps it too";
    EXPECT_LE(stat("frames_per_second"), 61.0);
    EXPECT_GT(stat("frames_per_second"), 30.0);
  }
}

}  // namespace
