// The real game steered with a game pad: a virtual pad that the game attaches inside its own
// process (TARNAVEL_TEST_PAD, see platform/sdl/test_pad_sdl.h), driven by lines this test
// appends to the script file while the game runs. The pad is plugged in only once the game is
// playing, as a player plugs one in mid-run, and the run is ended from the pad while the game
// is minimised, where it must rest although SDL polls the pad.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/sound_recording.h"

namespace {

using testsupport::eventually;
using testsupport::GAME_SECONDS;
using testsupport::pause;
using testsupport::waitForWindow;

class PadEndToEnd : public testsupport::GameOnXvfb {
 protected:
  PadEndToEnd() : GameOnXvfb("e2e_pad", CONFIG_PROGRAM_PATH, GAME_DATA_DIR) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameOnXvfb::SetUp());
    ASSERT_NO_FATAL_FAILURE(configure(testsupport::XVFB_MODE_SETTINGS));
    std::ofstream(script()).flush();  // empty: nothing attached yet
  }

  void TearDown() override {
    GameOnXvfb::TearDown();
    pulse_.stop();
  }

  std::string script() const { return (game_ / "pad.script").string(); }

  // One line for the game's virtual pad, played within a few milliseconds.
  void pad(const std::string& line) { std::ofstream(script(), std::ios::app) << line << "\n"; }

  // A button pressed for a tenth of a second, as a thumb does.
  void tap(const std::string& button) {
    pad("button " + button + " 1");
    pause(150);
    pad("button " + button + " 0");
  }

  testsupport::PulseServer pulse_;
};

TEST_F(PadEndToEnd, APadPluggedInMidRunStartsSteersAndEndsTheRunWithItsReport) {
  // The sound plays to a PulseAudio server of the test's own, as on a desktop.
  ASSERT_TRUE(pulse_.start()) << pulse_.failure();
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("TARNAVEL_TEST_PAD", script().c_str(), 1);
  const bool started = game_.start({GAME_PATH});
  unsetenv("TARNAVEL_TEST_PAD");
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(started);

  const std::string window = waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window.empty()) << game_.errors();
  const std::string standing = testsupport::waitForDrawnFrame(game_ / "standing.png");
  ASSERT_FALSE(standing.empty()) << "nothing drawn\n" << game_.errors();
  // The game reads the script every few milliseconds and opens the pad as SDL reports it;
  // nothing on screen tells when, so the test pad says so.
  pad("attach");
  ASSERT_TRUE(eventually([&] {
    return game_.errors().find("test pad: opened") != std::string::npos;
  })) << "the game never opened the pad\n"
      << game_.errors();

  // South button, once: the skier starts.
  tap("a");
  ASSERT_TRUE(testsupport::waitForSlopeToMove(game_.path(), standing))
      << "the skier never started: the press of the south button was lost\n"
      << game_.errors();

  // The stick hard left and back, then the d-pad right: the skier turns and skis on.
  pad("axis leftx -32768");
  pause(400);
  pad("axis leftx 0");
  pad("button dpright 1");
  pause(400);
  pad("button dpright 0");
  pause(2000);

  // Minimised, as a window manager marks it, with the pad still plugged in: the game rests.
  // (SDL's own event wait would read the pad every millisecond.)
  ASSERT_EQ(pulse_.streamsPlaying(), 1) << "the game plays no sound to the server\n"
                                        << game_.errors();
  testsupport::shell("xprop -id " + window +
                     " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN");
  // Once the sound has faded out the game closes its sound device.
  EXPECT_TRUE(eventually([&] { return pulse_.streamsPlaying() == 0; }, 10))
      << "the sound device stays open while minimised";
  pause(500);
  const testsupport::ProcessUsage usage = testsupport::usageOver(game_.pid(), 3000);
  ASSERT_GE(usage.wakeUpsPerSecond, 0.0);
  std::printf(
      "Minimised for 3 s with a pad plugged in: %.1f %% of one core, %.0f wake-ups a "
      "second\n",
      100.0 * usage.cpuShare, usage.wakeUpsPerSecond);
  // The loop's 50 ms rests (20 a second) and the tick's batches (10 a second): 29 a second
  // measured. The bound leaves 16 for the odd wake of SDL's threads and the X connection;
  // SDL's own wait reads the pad a thousand times a second, 25 ms rests would pass it, and so
  // would a sound device left running (its thread wakes for every buffer, ~94 a second).
  EXPECT_LT(usage.wakeUpsPerSecond, 45.0);

  // Start ends the run like Escape, minimised too: pad input counts in the background.
  tap("start");
  const std::string box = waitForWindow("FRAMERATE TEST");
  ASSERT_FALSE(box.empty()) << "no report box: the press of Start was lost\n" << game_.errors();
  ASSERT_TRUE(
      eventually([&] { return testsupport::parseGameReport(game_.output()).found; }, GAME_SECONDS))
      << game_.output();
  const testsupport::GameReport report = testsupport::parseGameReport(game_.output());
  EXPECT_GT(report.rows, 0) << game_.output();
  EXPECT_EQ(game_.errors().find("TARNAVEL_TEST_PAD"), std::string::npos) << game_.errors();

  testsupport::closeMessageBox(box);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

}  // namespace
