// The game, end to end: the real executable with the generated data on its own X server, played
// with xdotool through the X server's input path (XTEST), as a keyboard would.
//
// Keys are held for a tenth of a second, as a quick tap on a keyboard is.
// With no window manager on the server, the test sets the window state that a window manager sets
// when it minimises a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::closeMessageBox;
using testsupport::differingPixels;
using testsupport::eventually;
using testsupport::GAME_SECONDS;
using testsupport::GameReport;
using testsupport::holdKey;
using testsupport::linesOf;
using testsupport::parseGameReport;
using testsupport::pause;
using testsupport::readWhole;
using testsupport::screenshot;
using testsupport::screenSize;
using testsupport::shell;
using testsupport::waitForWindow;
using testsupport::windowWithName;

// A copy of the data rather than a link: a case removes a model from data/, and inotify on this
// data/ must see every file the game opens (through a link it would watch the build's data/).
class GameEndToEnd : public testsupport::GameOnXvfb {
 protected:
  GameEndToEnd()
      : GameOnXvfb("e2e_game", CONFIG_PROGRAM_PATH, GAME_DATA_DIR,
                   testsupport::GameFolder::Data::Copied) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameOnXvfb::SetUp());
    desktopBefore_ = screenSize();
  }

  void TearDown() override {
    watch_.stop();
    GameOnXvfb::TearDown();
  }

  void startGame() { ASSERT_TRUE(game_.start({GAME_PATH})); }

  // Presses Up once; the slope must move.
  void startSkiing() {
    holdKey("Up");
    ASSERT_TRUE(testsupport::waitForSlopeToMove(game_.path(), firstFrame_))
        << "the skier never started: the press of Up was lost";
  }

  // Escape ends the run: its report comes, and its box is closed.
  void escapeToReport() {
    holdKey("Escape");
    ASSERT_TRUE(waitForReport().found);
    closeMessageBox(box_);
  }

  void startWatchingData() { ASSERT_TRUE(watch_.add(game_ / "data")); }

  testsupport::OpenedFilesWatch watch_;
  std::string desktopBefore_;
};

TEST_F(GameEndToEnd, SkiingThenEscapeReportsTheDistanceAndClosingTheBoxEndsWithZero) {
  ASSERT_NE(desktopBefore_.find("1024x768"), std::string::npos) << desktopBefore_;
  configure(testsupport::XVFB_MODE_SETTINGS);
  startGame();
  waitUntilPlaying();

  startSkiing();
  pause(2000);
  holdKey("Escape");

  const GameReport report = waitForReport();
  ASSERT_TRUE(report.found) << game_.output();
  EXPECT_GT(report.rows, 0);
  EXPECT_GT(report.fps, 0.0);
  // The same line on standard error (the box's copy) and standard output.
  EXPECT_NE(game_.errors().find("FRAMERATE TEST: FPS: "), std::string::npos) << game_.errors();
  // The window is gone while the box is up. (Xvfb has one mode, so the desktop's mode coming
  // back is checked where modes change: modes_test, under Xorg's dummy driver.)
  EXPECT_EQ(windowWithName("Tarnavel 3D"), "");
  EXPECT_TRUE(game_.running()) << "the report box does not wait for the player";

  closeMessageBox(box_);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

TEST_F(GameEndToEnd, TurningIntoTheTreesCountsACrashAndTheSkierGetsUpAgain) {
  configure(testsupport::XVFB_MODE_SETTINGS);
  startGame();
  waitUntilPlaying();

  startSkiing();
  // Hard left across the piste toward the trees, then hard right (should the piste have wound
  // to the left edge): a crash stops the skier, and the slope stands still.
  holdKey("Left", 3000);
  holdKey("Right", 4000);
  std::string stopped;
  ASSERT_TRUE(eventually(
      [&] {
        const std::string a = screenshot(game_ / "stopping_a.png");
        pause(500);
        stopped = screenshot(game_ / "stopped.png");
        const long differing = differingPixels(a, stopped);
        return differing >= 0 && differing < testsupport::SLOPE_MOVED_PIXELS;
      },
      20))
      << "the slope never stood still: no crash stopped the skier";
  // Once stopped, Up gets the skier up, and Up again sets off: the slope moves again.
  pause(500);
  holdKey("Up");
  pause(300);
  holdKey("Up");
  EXPECT_TRUE(testsupport::waitForSlopeToMove(game_.path(), stopped))
      << "the skier did not get up and ski on";
  holdKey("Escape");

  const GameReport report = waitForReport();
  ASSERT_TRUE(report.found) << game_.output();
  EXPECT_GE(report.crashes, 1);
  EXPECT_GT(report.rows, 0);
  closeMessageBox(box_);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

TEST_F(GameEndToEnd, AltF4EndsWithTheSameReport) {
  configure("--resolution 1024x768 --depth 16 --refresh 60");
  startGame();
  waitUntilPlaying();
  startSkiing();
  testsupport::pressKeys("alt+F4");

  const GameReport report = waitForReport();
  ASSERT_TRUE(report.found) << game_.output();
  // The run that Alt+F4 ended: the skier had covered rows, and the frame rate was counted.
  EXPECT_GT(report.rows, 0) << game_.output();
  EXPECT_GT(report.fps, 0.0) << game_.output();
  EXPECT_EQ(windowWithName("Tarnavel 3D"), "");
  closeMessageBox(box_);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

TEST_F(GameEndToEnd, MinimisedTheGameStopsDrawingButGoesOn) {
  configure(testsupport::XVFB_MODE_SETTINGS);
  startGame();
  waitUntilPlaying();
  startSkiing();

  // Minimised, as a window manager marks it.
  const std::string minimise = "xprop -id " + window_ +
                               " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN";
  shell(minimise);
  pause(500);
  const std::string first = screenshot(game_ / "minimised1.png");
  ASSERT_TRUE(testsupport::isDrawnFrame(first)) << "the last frame before minimising was not drawn";
  // Meanwhile the simulation goes on: the camera zooms out as far as it goes, and the skier
  // turns toward the trees.
  holdKey("KP_Subtract", 1000);
  holdKey("Left", 2000);
  const std::string second = screenshot(game_ / "minimised2.png");
  EXPECT_EQ(differingPixels(first, second), 0) << "the game drew while minimised";

  // Restored: drawing starts again, from the camera the simulation moved meanwhile (a frame
  // drawn from the old camera distance would differ in the skier and its surroundings only).
  shell("xprop -id " + window_ + " -remove _NET_WM_STATE");
  ASSERT_TRUE(eventually(
      [&] { return differingPixels(second, screenshot(game_ / "restored.png")) > 100000; }, 20))
      << "nothing drawn after the window came back";

  // Minimised again, Escape ends the run: only the simulation's tick reads Escape from the key
  // table, so a game that paused while minimised would never end here.
  shell(minimise);
  pause(500);
  holdKey("Escape");
  const GameReport report = waitForReport();
  ASSERT_TRUE(report.found) << "Escape was not taken while minimised\n" << game_.output();
  closeMessageBox(box_);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

TEST_F(GameEndToEnd, AMissingTreeModelGivesTheErrorBoxNoWindowAndANonZeroExit) {
  configure(testsupport::XVFB_MODE_SETTINGS);
  fs::remove(game_ / "data" / "Tree7.ms3d");
  startWatchingData();
  startGame();

  const std::string box = waitForWindow("Error");
  ASSERT_FALSE(box.empty()) << game_.errors();
  EXPECT_NE(game_.errors().find("Error: Couldn't load the model data\\model.ms3d"),
            std::string::npos)
      << game_.errors();
  EXPECT_EQ(windowWithName("Tarnavel 3D"), "");
  const std::set<std::string> opened = watch_.opened();
  EXPECT_EQ(opened.count("Tree6.ms3d"), 1u);
  for (const char* never :
       {"Tree8.ms3d", "Skier_head.ms3d", "Skier_leg.ms3d", "Skier.ms3d", "SkierSingle.ms3d"}) {
    EXPECT_EQ(opened.count(never), 0u) << never;
  }

  closeMessageBox(box);
  // A model that fails to load ends the game with code 1 (-1: it did not end after the box).
  EXPECT_EQ(game_.finish(), 1) << game_.errors();
  EXPECT_EQ(game_.output().find("FPS:"), std::string::npos);
}

TEST_F(GameEndToEnd, WithoutASettingsFileTheConfigurationProgramRunsFirst) {
  // A stand-in "config.exe" that notes whether the game window was already there, then has the
  // real configuration program write 16-bit colour at the display's own rate.
  const fs::path standIn = game_ / "config.exe";
  std::ofstream(standIn) << "#!/bin/sh\n"
                            "xwininfo -root -children | grep -c 'Tarnavel 3D' > windows_seen\n"
                            "exec '" CONFIG_PROGRAM_PATH
                            "' --resolution 1024x768 --depth 16 --refresh default\n";
  fs::permissions(standIn, fs::perms::owner_all);
  ASSERT_FALSE(fs::exists(game_ / "QVX.cfg"));

  startGame();
  waitUntilPlaying();
  EXPECT_EQ(readWhole(game_ / "windows_seen"), "0\n") << "the window came before the settings";
  // What it wrote: option byte, then resolution 2 (1024 x 768), depth 0 (16), rate 7 (default).
  const std::string settings = readWhole(game_ / "QVX.cfg");
  ASSERT_EQ(settings.size(), 13u);
  EXPECT_EQ(settings.substr(1), std::string("\x02\0\0\0\0\0\0\0\x07\0\0\0", 12));
  const std::string geometry = shell("xwininfo -id " + window_);
  EXPECT_NE(geometry.find("Width: 1024"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 768"), std::string::npos) << geometry;

  holdKey("Escape");
  const GameReport report = waitForReport();
  EXPECT_TRUE(report.found);
  closeMessageBox(box_);
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
}

// The line of `text` that begins with `mark`, whole; empty when there is none.
std::string lineStarting(const std::string& text, const std::string& mark) {
  for (const std::string& line : linesOf(text)) {
    if (line.rfind(mark, 0) == 0) return line;
  }
  return {};
}

// A player who double-clicked the game reads its log instead of a terminal: the run's log, in
// the XDG state folder, opens with what the game asked for and got, then holds every line the
// game wrote (the screenshot's, the report's); the next run keeps it as tarnavel.old.log; and a
// state folder that cannot be made costs the run nothing.
TEST_F(GameEndToEnd, TheLogKeepsWhatTheRunSaidAndTheRunBefore) {
  configure(testsupport::XVFB_MODE_SETTINGS);
  const fs::path logs = game_.stateHome() / "tarnavel";
  const std::string version = shell("'" GAME_PATH "' --version");
  ASSERT_EQ(version.rfind("tarnavel ", 0), 0u) << version;

  // A run with a screenshot (into a pictures folder of the test's) and Escape.
  setenv("XDG_PICTURES_DIR", (game_ / "pictures").c_str(), 1);
  startGame();
  unsetenv("XDG_PICTURES_DIR");
  waitUntilPlaying();
  holdKey("F12");
  ASSERT_TRUE(eventually(
      [&] { return !lineStarting(game_.output(), "Screenshot saved to ").empty(); }, GAME_SECONDS))
      << game_.output() << game_.errors();
  ASSERT_NO_FATAL_FAILURE(escapeToReport());
  ASSERT_EQ(game_.finish(), 0) << game_.errors();

  const std::string firstLog = readWhole(logs / "tarnavel.log");
  const std::vector<std::string> lines = linesOf(firstLog);
  ASSERT_GE(lines.size(), 6u) << firstLog;
  EXPECT_EQ(lines[0] + "\n", version);
  EXPECT_EQ(lines[1],
            "display mode: asked full screen 1024x768, 32 bits, at the display's own rate; "
            "granted full screen 1024x768, 32 bits, at the display's own rate");
  const std::string opening[] = {"OpenGL renderer: ", "pixel format: ",
                                 "frame rate: as fast as possible", "sound: "};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[2 + i].rfind(opening[i], 0), 0u) << firstLog;
  }
  EXPECT_EQ(lines[2].find("(not told)"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(" colour bits, "), std::string::npos) << lines[3];
  // The terminal's lines, word for word; and the opening lines only in the log.
  for (const char* mark : {"Screenshot saved to ", "FPS: "}) {
    const std::string line = lineStarting(game_.output(), mark);
    EXPECT_FALSE(line.empty()) << game_.output();
    EXPECT_EQ(lineStarting(firstLog, mark), line) << firstLog;
  }
  EXPECT_EQ(game_.output().find("OpenGL renderer: "), std::string::npos) << game_.output();

  // The next run keeps this one's log beside its own.
  startGame();
  waitUntilPlaying();
  ASSERT_NO_FATAL_FAILURE(escapeToReport());
  ASSERT_EQ(game_.finish(), 0) << game_.errors();
  EXPECT_EQ(readWhole(logs / "tarnavel.old.log"), firstLog);
  EXPECT_EQ(linesOf(readWhole(logs / "tarnavel.log")).at(0) + "\n", version);

  // A file where the state folder should be: no log, one line saying so, and the run as ever.
  std::ofstream(game_ / "not_a_folder") << "a file\n";
  game_.setStateHome(game_ / "not_a_folder");
  startGame();
  waitUntilPlaying();
  ASSERT_NO_FATAL_FAILURE(escapeToReport());
  EXPECT_EQ(game_.finish(), 0) << game_.errors();
  EXPECT_TRUE(parseGameReport(game_.output()).found) << game_.output();
  const std::string errors = game_.errors();
  const size_t said = errors.find("tarnavel: cannot write the log ");
  EXPECT_NE(said, std::string::npos) << errors;
  EXPECT_EQ(errors.find("cannot write the log", said + 1 + std::strlen("tarnavel: cannot")),
            std::string::npos)
      << errors;
  EXPECT_EQ(readWhole(game_ / "not_a_folder"), "a file\n");
}

}  // namespace
