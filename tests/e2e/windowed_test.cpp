// The real game in a desktop window (tarnavel --window): the window has the size asked for,
// the display mode and the settings are left alone, the picture follows the window when it is
// resized, and a command line the game does not understand is refused with the usage.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::eventually;
using testsupport::pictureDistance;
using testsupport::pixelOf;
using testsupport::screenshot;
using testsupport::shell;
using testsupport::waitForWindow;
using testsupport::windowSize;

class WindowedGame : public testsupport::GameOnXvfb {
 protected:
  WindowedGame() : GameOnXvfb("e2e_windowed", CONFIG_PROGRAM_PATH, GAME_DATA_DIR) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameOnXvfb::SetUp());
    // A configuration program that only leaves a mark: a window needs no display mode.
    std::ofstream(game_ / "config.exe") << "#!/bin/sh\ntouch config_ran\n";
    chmod((game_ / "config.exe").c_str(), 0755);
  }

  // Runs the game to its end with `arguments`; its exit code.
  int runGame(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {GAME_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    game_.start(command);
    return game_.finish();
  }

  std::string out() const { return game_.output(); }
  std::string err() const { return game_.errors(); }

  // A screenshot of the game window once it shows the size asked for.
  std::string windowShot(const std::string& window, const std::string& name) {
    return screenshot(game_ / (name + ".png"), window);
  }
};

TEST_F(WindowedGame, BadCommandLinesAreRefusedWithTheUsageAndHelpListsTheOptions) {
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--fullscreen"},
                                              {"--window", "800"},
                                              {"--window", "0x600"},
                                              {"--window=huge"},
                                              {"800x600"}}) {
    EXPECT_EQ(runGame(bad), 2) << bad[0];
    EXPECT_NE(err().find("Usage: tarnavel"), std::string::npos) << err();
    EXPECT_EQ(out(), "");
  }
  EXPECT_EQ(runGame({"--help"}), 0);
  EXPECT_NE(out().find("Usage: tarnavel [--window [WIDTHxHEIGHT]]"), std::string::npos) << out();
  EXPECT_NE(out().find("--help"), std::string::npos) << out();
  EXPECT_EQ(err(), "");
  // None of them got as far as the settings.
  EXPECT_FALSE(fs::exists(game_ / "config_ran"));
  EXPECT_FALSE(fs::exists(game_ / "QVX.cfg"));
}

// (That a window leaves the display mode alone is checked where modes can change: modes_test,
// under Xorg's dummy driver. Xvfb has one mode.)
TEST_F(WindowedGame, PlaysInAWindowOfItsSizeThatFollowsAResize) {
  // The pointer is the player's in a window: the game leaves it where it was.
  shell("xdotool mousemove 900 700");
  const std::string pointer = shell("xdotool getmouselocation --shell | head -n 2");
  ASSERT_NE(pointer.find("X=900"), std::string::npos) << pointer;
  ASSERT_TRUE(game_.start({GAME_PATH, "--window", "800x600"}));
  const std::string window = waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window.empty()) << err();
  EXPECT_EQ(windowSize(window), "800x600");
  // The skier stands: the picture is still but for the head looking around.
  const std::string large = testsupport::waitForDrawnFrame(game_ / "800x600.png", window);
  ASSERT_FALSE(large.empty()) << "nothing drawn\n" << err();
  EXPECT_EQ(shell("xdotool getmouselocation --shell | head -n 2"), pointer);
  shell("convert '" + large + "' -resize 640x480! '" + (game_ / "scaled.png").string() + "'");
  // What a viewport left at 800 x 600 would show in a 640 x 480 window: its bottom-left part.
  shell("convert '" + large + "' -crop 640x480+0+120 +repage '" + (game_ / "cropped.png").string() +
        "'");

  shell("xdotool windowsize " + window + " 640 480");
  ASSERT_TRUE(eventually([&] { return windowSize(window) == "640x480"; }, 20));
  // The picture shrinks with the window: it looks like the large one scaled down, not like a
  // part of it.
  double toScaled = -1, toCropped = -1;
  EXPECT_TRUE(eventually(
      [&] {
        const std::string small = windowShot(window, "640x480");
        toScaled = pictureDistance(small, (game_ / "scaled.png").string());
        toCropped = pictureDistance(small, (game_ / "cropped.png").string());
        return toScaled >= 0 && toCropped >= 0 && toScaled * 2 < toCropped;
      },
      30))
      << "distance to the scaled picture " << toScaled << ", to the cropped one " << toCropped;
  std::printf("640x480: distance to the scaled picture %.4f, to the cropped one %.4f\n", toScaled,
              toCropped);

  // Larger again: the picture reaches every corner (a viewport left at 640 x 480 would leave
  // the top and the right black).
  shell("xdotool windowsize " + window + " 960 720");
  ASSERT_TRUE(eventually([&] { return windowSize(window) == "960x720"; }, 20));
  EXPECT_TRUE(eventually(
      [&] {
        const std::string big = windowShot(window, "960x720");
        return pixelOf(big, 955, 5) != "#000000" && pixelOf(big, 5, 5) != "#000000" &&
               pixelOf(big, 955, 715) != "#000000";
      },
      30))
      << "the picture does not fill the larger window";

  // The player clicks into the window: it has the focus, and the game sees the press.
  ASSERT_TRUE(testsupport::giveFocus(window)) << "the game window does not have the focus";
  testsupport::holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST");
  ASSERT_FALSE(box.empty()) << "no report box: the press of Escape was lost\n" << err();
  EXPECT_TRUE(eventually([&] { return testsupport::parseGameReport(out()).found; }, 20)) << out();
  testsupport::closeMessageBox(box);
  EXPECT_EQ(game_.finish(), 0) << err();
  EXPECT_FALSE(fs::exists(game_ / "config_ran")) << "the configuration program ran";
  EXPECT_FALSE(fs::exists(game_ / "QVX.cfg"));
}

}  // namespace
