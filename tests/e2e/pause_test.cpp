// Pause, the keys on screen and screenshots in the real game on its own Xvfb: the line of keys
// at the start and gone once skiing; P freezes the picture under the pause overlay and P again
// lets the slope move on; Escape while paused ends the run with its report; F12 full screen and
// in a window writes a PNG of the window's size that looks like the window, and says why when
// the folder cannot be written while the game goes on; the pad's Back pauses and resumes.
//
// Every key is pressed once, once the window has the focus and a drawn frame is on screen; a
// press the game loses fails the case.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace {

using testsupport::differingPixels;
using testsupport::eventually;
using testsupport::GAME_SECONDS;
using testsupport::holdKey;
using testsupport::parseGameReport;
using testsupport::pause;
using testsupport::pictureDistance;
using testsupport::screenshot;
using testsupport::waitForWindow;

// The brightest grey (0..1) in a part of a picture; -1 (and a failure, naming the command and
// what it said) when it cannot be read.
double brightest(const std::string& picture, int x, int y, int width, int height) {
  const std::string command = "convert '" + picture + "' -crop " + std::to_string(width) + "x" +
                              std::to_string(height) + "+" + std::to_string(x) + "+" +
                              std::to_string(y) +
                              " +repage -colorspace Gray -format '%[fx:maxima]' info:";
  const testsupport::CommandResult ran = testsupport::runCommand(command);
  char* end = nullptr;
  const double value = std::strtod(ran.output.c_str(), &end);
  if (ran.status != 0 || end == ran.output.c_str() || value < 0.0 || value > 1.0) {
    ADD_FAILURE() << "`" << command << "` failed (exit " << ran.status << "): " << ran.output;
    return -1.0;
  }
  return value;
}

// A picture's size as "WIDTHxHEIGHT"; empty (and a failure) when it cannot be read.
std::string sizeOf(const std::string& picture) {
  const std::string command = "identify -format '%wx%h' '" + picture + "'";
  const testsupport::CommandResult ran = testsupport::runCommand(command);
  int width = 0;
  int height = 0;
  char rest = 0;
  if (ran.status != 0 || std::sscanf(ran.output.c_str(), "%dx%d %c", &width, &height, &rest) != 2) {
    ADD_FAILURE() << "`" << command << "` failed (exit " << ran.status << "): " << ran.output;
    return {};
  }
  return std::to_string(width) + "x" + std::to_string(height);
}

class PauseEndToEnd : public testsupport::GameOnXvfb {
 protected:
  PauseEndToEnd() : GameOnXvfb("e2e_pause", CONFIG_PROGRAM_PATH, GAME_DATA_DIR) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameOnXvfb::SetUp());
    // The player's home: the game finds its pictures folder through it.
    home_ = game_ / "home";
    fs::create_directories(home_ / ".config");
    picturesAt("$HOME/Bilder");
  }

  // Where user-dirs.dirs puts the pictures; read again by each screenshot.
  void picturesAt(const std::string& value) {
    std::ofstream(home_ / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << value << "\"\n";
  }

  // Starts the game with HOME set to the test's home and no other XDG folder.
  void start(const std::vector<std::string>& arguments) {
    const char* oldHome = getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    std::vector<std::string> command = {GAME_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const bool started = game_.start(command);
    setenv("HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(started);
  }

  std::string shot(const std::string& name) { return screenshot(game_ / (name + ".png"), window_); }

  // The pause overlay: the top of the picture dimmed, white words in the middle.
  bool showsPauseOverlay(const std::string& picture, int width, int height) {
    return brightest(picture, 0, 0, width, height / 5) < 0.6 &&
           brightest(picture, width / 4, height / 3, width / 2, height / 3) > 0.9;
  }

  // The files the game said it saved ("Screenshot saved to PATH").
  std::vector<std::string> savedScreenshots() {
    std::vector<std::string> paths;
    const std::string out = game_.output();
    const std::string mark = "Screenshot saved to ";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const size_t end = out.find('\n', at);
      if (end == std::string::npos) break;
      paths.push_back(out.substr(at + mark.size(), end - at - mark.size()));
    }
    return paths;
  }

  // F12 pressed once while paused: the PNG named on standard output, of the window's size,
  // and the same picture as the window shows.
  void screenshotMatchesTheWindow(int width, int height) {
    const size_t before = savedScreenshots().size();
    holdKey("F12");
    ASSERT_TRUE(eventually([&] { return savedScreenshots().size() == before + 1; }, 20))
        << game_.output() << game_.errors();
    const std::string saved = savedScreenshots().back();
    EXPECT_EQ(saved.rfind((home_ / "Bilder/Tarnavel/Tarnavel_").string(), 0), 0u) << saved;
    ASSERT_TRUE(fs::exists(saved)) << saved;
    EXPECT_EQ(sizeOf(saved), std::to_string(width) + "x" + std::to_string(height));
    const double distance = pictureDistance(saved, shot("window_at_f12"));
    std::printf("F12 at %dx%d: distance to the window's picture %.5f\n", width, height, distance);
    EXPECT_GE(distance, 0.0);
    EXPECT_LT(distance, 0.01);
  }

  fs::path home_;
};

TEST_F(PauseEndToEnd, KeysAtTheStartPauseFreezesTheSlopeAndEscapeEndsThePausedRun) {
  ASSERT_NO_FATAL_FAILURE(configure(testsupport::XVFB_MODE_SETTINGS));
  start({});
  giveFocusAndWaitUntilDrawn();

  // Standing at the start: the line of keys darkens the bottom of the picture.
  // (The window's own picture can lag the screen's by a moment: wait for the slope in it.)
  std::string standing;
  ASSERT_TRUE(eventually(
      [&] {
        standing = shot("standing");
        return brightest(standing, 0, 0, 1024, 150) > 0.75;
      },
      20))
      << "nothing drawn in the window";
  EXPECT_LT(brightest(standing, 0, 763, 1024, 5), 0.6) << "no line of keys at the start";

  // Up, pressed once (a press shorter than a slow frame still reaches a tick), then P at once:
  // the skier has just set off, far from any tree. (The overlay then hides whether the Up was
  // taken: the slope moving on after P again shows it was.)
  holdKey("Up");
  holdKey("p");
  ASSERT_TRUE(eventually([&] { return showsPauseOverlay(shot("pausing"), 1024, 768); }, 20))
      << "no pause overlay";
  const std::string first = shot("paused_1");
  pause(1000);
  const std::string second = shot("paused_2");
  EXPECT_EQ(differingPixels(first, second), 0) << "the paused picture moved";
  EXPECT_TRUE(showsPauseOverlay(second, 1024, 768));

  // F12 full screen, while the picture stands still.
  screenshotMatchesTheWindow(1024, 768);

  // P again: the overlay goes and the slope moves on from where it stood: pictures taken after
  // the first one without the overlay soon differ from it widely (the skier, who skis straight
  // on, is still far from any tree). The line of keys is gone.
  holdKey("p");
  std::string resumed;
  ASSERT_TRUE(eventually(
      [&] {
        resumed = shot("resumed_a");
        return brightest(resumed, 0, 0, 1024, 150) > 0.75;
      },
      20))
      << "the overlay stayed";
  std::string later;
  long moved = -1;
  eventually(
      [&] {
        later = shot("resumed_b");
        moved = differingPixels(resumed, later);
        return moved < 0 || moved > testsupport::SLOPE_MOVED_PIXELS;
      },
      20);
  EXPECT_GT(moved, testsupport::SLOPE_MOVED_PIXELS) << "the slope stood still";
  EXPECT_GT(brightest(later, 0, 763, 1024, 5), 0.75) << "the line of keys stayed";

  // Paused once more, Escape ends the run with its report.
  holdKey("p");
  ASSERT_TRUE(eventually([&] { return showsPauseOverlay(shot("paused_again"), 1024, 768); }, 20));
  holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST", 20);
  ASSERT_FALSE(box.empty()) << "Escape while paused did not end the run\n" << game_.errors();
  ASSERT_TRUE(eventually([&] { return parseGameReport(game_.output()).found; }, GAME_SECONDS))
      << game_.output();
  EXPECT_GT(parseGameReport(game_.output()).rows, 0) << game_.output();
  testsupport::closeMessageBox(box);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

TEST_F(PauseEndToEnd, F12InAWindowAndAFolderThatCannotBeWritten) {
  start({"--window", "800x600"});
  giveFocusAndWaitUntilDrawn();
  holdKey("Pause");
  ASSERT_TRUE(eventually([&] { return showsPauseOverlay(shot("paused"), 800, 600); }, 20))
      << "the Pause key did not pause";
  screenshotMatchesTheWindow(800, 600);

  // The pictures folder below a plain file: one line on standard error says why, no file, and
  // the game goes on (the next screenshot, into a good folder again, is written).
  std::ofstream(home_ / "plain_file") << "not a folder";
  picturesAt("$HOME/plain_file/Pictures");
  holdKey("F12");
  ASSERT_TRUE(eventually(
      [&] { return game_.errors().find("Couldn't save the screenshot") != std::string::npos; }, 20))
      << game_.errors();
  EXPECT_NE(game_.errors().find("Couldn't save the screenshot: cannot create " +
                                (home_ / "plain_file/Pictures/Tarnavel").string() + ": "),
            std::string::npos)
      << game_.errors();
  EXPECT_TRUE(game_.running());
  picturesAt("$HOME/Bilder");
  screenshotMatchesTheWindow(800, 600);
  EXPECT_EQ(savedScreenshots().size(), 2u);

  holdKey("Pause");
  ASSERT_TRUE(eventually([&] { return !showsPauseOverlay(shot("resumed"), 800, 600); }, 20));
  holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST", 20);
  ASSERT_FALSE(box.empty()) << "Escape did not end the run\n" << game_.errors();
  testsupport::closeMessageBox(box);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

// The virtual pad of the pad test, plugged in from the start (TARNAVEL_TEST_PAD).
TEST_F(PauseEndToEnd, ThePadsBackPausesAndResumes) {
  const std::string script = (game_ / "pad.script").string();
  std::ofstream(script) << "attach\n";
  const auto pad = [&](const std::string& line) {
    std::ofstream(script, std::ios::app) << line << "\n";
  };
  // A button pressed and let go once: the game's test pad plays one line of its script an
  // event pump, so SDL sees the press and the release apart however slow the frame.
  const auto pressButton = [&](const std::string& button) {
    pad("button " + button + " 1");
    pad("button " + button + " 0");
  };
  setenv("TARNAVEL_TEST_PAD", script.c_str(), 1);
  start({"--window", "800x600"});
  unsetenv("TARNAVEL_TEST_PAD");
  giveFocusAndWaitUntilDrawn();

  pressButton("back");
  ASSERT_TRUE(eventually([&] { return showsPauseOverlay(shot("paused"), 800, 600); }, 20))
      << "Back did not pause\n"
      << game_.errors();
  const std::string first = shot("paused_1");
  pause(1000);
  EXPECT_EQ(differingPixels(first, shot("paused_2")), 0) << "the paused picture moved";

  pressButton("back");
  ASSERT_TRUE(eventually([&] { return !showsPauseOverlay(shot("resumed"), 800, 600); }, 20))
      << "Back did not resume";

  pressButton("start");
  const std::string box = waitForWindow("FRAMERATE TEST", 20);
  ASSERT_FALSE(box.empty()) << "Start did not end the run\n" << game_.errors();
  testsupport::closeMessageBox(box);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

}  // namespace
