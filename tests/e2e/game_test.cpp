// The game, end to end: the real executable with the generated data on its own X server, played
// with xdotool through the X server's input path (XTEST), as a keyboard would.
//
// Keys are held for a tenth of a second: the simulation reads the key table once a millisecond,
// so a press and release that arrive together (xdotool's plain "key") can fall between two ticks.
// With no window manager on the server, the test sets the window state that a window manager sets
// when it minimises a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::eventually;
using testsupport::readWhole;
using testsupport::screenSize;
using testsupport::shell;
using testsupport::windowWithName;

// The limit of a wait on the game itself: it loads 24 models and draws in software.
constexpr int GAME_SECONDS = 60;

void pause(int millis) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

// The server's root window is black (-br), so anything else on screen was drawn.
testsupport::XServer xServer({"-br"});

// What the shutdown report said.
struct Report {
  bool found = false;
  double fps = 0;
  int crashes = -1;
  int rows = -1;
};

Report parseReport(const std::string& text) {
  Report report;
  const size_t at = text.find("FPS: ");
  if (at == std::string::npos) return report;
  report.found = std::sscanf(text.c_str() + at, "FPS: %lf  Offtas: %d  Distance covered: %d",
                             &report.fps, &report.crashes, &report.rows) == 3;
  return report;
}

class GameEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(xServer.start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xServer.stop(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    // A copy rather than links, so that inotify on this data/ sees every file the game opens.
    fs::copy(GAME_DATA_DIR, dir_ / "data", fs::copy_options::recursive);
    desktopBefore_ = screenSize();
  }

  void TearDown() override {
    testsupport::killProgram(gamePid_);
    watch_.stop();
    // A failed case keeps its folder (output, screenshots) to look at.
    if (HasFailure()) dir_.keep();
  }

  // The settings file, written by the configuration program itself.
  void configure(const std::string& arguments) {
    const std::string command = "cd '" + dir_.path().string() + "' && '" CONFIG_PROGRAM_PATH "' " +
                                arguments + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void startGame() {
    gamePid_ = testsupport::startProgram({GAME_PATH}, dir_.path().string(), "game").pid;
    ASSERT_GT(gamePid_, 0);
  }

  // The exit code, or -1 when the game did not end (it is then killed).
  int finishGame(int seconds = GAME_SECONDS) {
    const int code = testsupport::finishProgram(gamePid_, seconds);
    gamePid_ = -1;
    return code;
  }

  bool gameRunning() const { return gamePid_ > 0 && waitpid(gamePid_, nullptr, WNOHANG) == 0; }

  std::string gameOutput() const { return readWhole(dir_ / "game.out"); }
  std::string gameErrors() const { return readWhole(dir_ / "game.err"); }

  // One pixel of the screen as "#RRGGBB".
  static std::string pixel(int x, int y) {
    const std::string text = shell("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                   std::to_string(y) + " -depth 8 txt:-");
    const size_t hash = text.find('#');
    return hash == std::string::npos ? std::string() : text.substr(hash, 7);
  }

  // Waits for the game window, gives it the keyboard focus, and waits until the loop draws
  // (the simulation timer starts just before the loop's first pass). The server's root is black
  // (-br), so a window that shows anything else has been drawn by the game; a key pressed
  // before the timer runs would be missed.
  void waitUntilPlaying() {
    ASSERT_TRUE(eventually([&] { return !(window_ = windowWithName("Tarnavel 3D")).empty(); },
                           GAME_SECONDS))
        << gameErrors();
    // The game takes the focus itself; this only makes sure of it.
    shell("timeout 10 xdotool windowfocus --sync " + window_);
    ASSERT_TRUE(eventually([&] {
      const std::string sky = pixel(512, 80);
      return !sky.empty() && sky != "#000000";
    }, GAME_SECONDS)) << "nothing drawn";
    ASSERT_EQ(std::stoul(shell("xdotool getwindowfocus")), std::stoul(window_, nullptr, 16))
        << "the game window does not have the keyboard focus";
    pause(200);
  }

  static void hold(const std::string& key, int millis = 100) {
    shell("xdotool keydown " + key);
    pause(millis);
    shell("xdotool keyup " + key);
  }

  // Presses Up until the slope moves. Just after start-up a press can be lost (see the report),
  // so a press that shows no effect is tried again, a few times, and said so.
  void startSkiing() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::string before = screenshot(dir_ / "standing.png");
      hold("Up");
      pause(1500);
      if (differingPixels(before, screenshot(dir_ / "moving.png")) > 10000) return;
      std::printf("Up was not taken; pressing it again\n");
    }
    ADD_FAILURE() << "the skier never started";
  }

  // Presses Escape until the report box comes, trying again as startSkiing does.
  void pressEscape() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      hold("Escape");
      if (eventually([&] { return !windowWithName("FRAMERATE TEST").empty() || !gameRunning(); },
                     5)) {
        return;
      }
      std::printf("Escape was not taken; pressing it again\n");
    }
  }

  // Waits for the report box and its line on standard output, and returns the report.
  Report waitForReport() {
    EXPECT_TRUE(eventually([&] { return !(box_ = windowWithName("FRAMERATE TEST")).empty(); },
                           GAME_SECONDS))
        << gameErrors();
    EXPECT_TRUE(eventually([&] { return parseReport(gameOutput()).found; }, GAME_SECONDS))
        << gameOutput();
    return parseReport(gameOutput());
  }

  // Closes the message box on screen with the keyboard, as a player would.
  void closeBox(const std::string& box) {
    shell("timeout 10 xdotool windowfocus --sync " + box);
    shell("xdotool key Return");
  }

  void startWatchingData() { ASSERT_TRUE(watch_.add(dir_ / "data")); }

  static std::string screenshot(const fs::path& path) {
    shell("import -window root '" + path.string() + "'");
    return path.string();
  }

  static long differingPixels(const std::string& a, const std::string& b) {
    // compare prints the count on standard error.
    const std::string count = shell("(compare -metric AE '" + a + "' '" + b + "' null: 2>&1)");
    return count.empty() ? -1 : static_cast<long>(std::atof(count.c_str()));
  }

  testsupport::ScratchFolder dir_{"e2e_game"};
  pid_t gamePid_ = -1;
  testsupport::OpenedFilesWatch watch_;
  std::string window_;
  std::string box_;
  std::string desktopBefore_;
};

TEST_F(GameEndToEnd, SkiingThenEscapeReportsTheDistanceAndClosingTheBoxEndsWithZero) {
  ASSERT_NE(desktopBefore_.find("1024x768"), std::string::npos) << desktopBefore_;
  configure("--resolution 1024x768 --depth 32 --refresh default");
  startGame();
  waitUntilPlaying();

  startSkiing();
  pause(2000);
  pressEscape();

  const Report report = waitForReport();
  ASSERT_TRUE(report.found) << gameOutput();
  EXPECT_GT(report.rows, 0);
  EXPECT_GT(report.fps, 0.0);
  // The same line on standard error (the box's copy) and standard output.
  EXPECT_NE(gameErrors().find("FRAMERATE TEST: FPS: "), std::string::npos) << gameErrors();
  // The window is gone and the desktop is back in its mode while the box is up.
  EXPECT_EQ(windowWithName("Tarnavel 3D"), "");
  EXPECT_EQ(screenSize(), desktopBefore_);
  EXPECT_TRUE(gameRunning()) << "the report box does not wait for the player";

  closeBox(box_);
  EXPECT_EQ(finishGame(), 0) << gameErrors();
  EXPECT_EQ(screenSize(), desktopBefore_);
}

TEST_F(GameEndToEnd, TurningIntoTheTreesCountsACrashAndTheSkierGetsUpAgain) {
  configure("--resolution 1024x768 --depth 32 --refresh default");
  startGame();
  waitUntilPlaying();

  startSkiing();
  // Hard left across the piste toward the trees, then hard right (should the piste have wound
  // to the left edge): a crash stops the skier.
  hold("Left", 3000);
  hold("Right", 4000);
  pause(1000);
  hold("Up");  // get up
  pause(500);
  pressEscape();

  const Report report = waitForReport();
  ASSERT_TRUE(report.found) << gameOutput();
  EXPECT_GE(report.crashes, 1);
  closeBox(box_);
  EXPECT_EQ(finishGame(), 0) << gameErrors();
}

TEST_F(GameEndToEnd, AltF4EndsWithTheSameReport) {
  configure("--resolution 1024x768 --depth 16 --refresh 60");
  startGame();
  waitUntilPlaying();
  startSkiing();
  shell("xdotool key alt+F4");

  const Report report = waitForReport();
  ASSERT_TRUE(report.found) << gameOutput();
  EXPECT_GE(report.crashes, 0);
  EXPECT_GE(report.rows, 0);
  EXPECT_EQ(windowWithName("Tarnavel 3D"), "");
  closeBox(box_);
  EXPECT_EQ(finishGame(), 0) << gameErrors();
  EXPECT_EQ(screenSize(), desktopBefore_);
}

TEST_F(GameEndToEnd, MinimisedTheGameStopsDrawingButGoesOn) {
  configure("--resolution 1024x768 --depth 32 --refresh default");
  startGame();
  waitUntilPlaying();
  startSkiing();

  // Minimised, as a window manager marks it.
  shell("xprop -id " + window_ + " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN");
  pause(500);
  const std::string first = screenshot(dir_ / "minimised1.png");
  // Meanwhile the simulation goes on: the camera zooms out as far as it goes, and the skier
  // turns toward the trees.
  hold("KP_Subtract", 1000);
  hold("Left", 2000);
  const std::string second = screenshot(dir_ / "minimised2.png");
  EXPECT_EQ(differingPixels(first, second), 0) << "the game drew while minimised";

  // Restored: drawing starts again, from the camera the simulation moved meanwhile (a frame
  // drawn from the old camera distance would differ in the skier and its surroundings only).
  shell("xprop -id " + window_ + " -remove _NET_WM_STATE");
  ASSERT_TRUE(eventually(
      [&] { return differingPixels(second, screenshot(dir_ / "restored.png")) > 100000; }, 20))
      << "nothing drawn after the window came back";
  pressEscape();

  const Report report = waitForReport();
  ASSERT_TRUE(report.found) << gameOutput();
  closeBox(box_);
  EXPECT_EQ(finishGame(), 0) << gameErrors();
}

TEST_F(GameEndToEnd, AMissingTreeModelGivesTheErrorBoxNoWindowAndANonZeroExit) {
  configure("--resolution 1024x768 --depth 32 --refresh default");
  fs::remove(dir_ / "data" / "Tree7.ms3d");
  startWatchingData();
  startGame();

  std::string box;
  ASSERT_TRUE(eventually([&] { return !(box = windowWithName("Error")).empty(); }, GAME_SECONDS))
      << gameErrors();
  EXPECT_NE(gameErrors().find("Error: Couldn't load the model data\\model.ms3d"), std::string::npos)
      << gameErrors();
  EXPECT_EQ(windowWithName("Tarnavel 3D"), "");
  EXPECT_EQ(screenSize(), desktopBefore_);
  const std::set<std::string> opened = watch_.opened();
  EXPECT_EQ(opened.count("Tree6.ms3d"), 1u);
  for (const char* never :
       {"Tree8.ms3d", "Skier_head.ms3d", "Skier_leg.ms3d", "Skier.ms3d", "SkierSingle.ms3d"}) {
    EXPECT_EQ(opened.count(never), 0u) << never;
  }

  closeBox(box);
  const int code = finishGame();
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -1) << "the game did not end after the box";
  EXPECT_EQ(gameOutput().find("FPS:"), std::string::npos);
}

TEST_F(GameEndToEnd, WithoutASettingsFileTheConfigurationProgramRunsFirst) {
  // A stand-in "config.exe" that notes whether the game window was already there, then has the
  // real configuration program write 16-bit colour at the display's own rate.
  const fs::path standIn = dir_ / "config.exe";
  std::ofstream(standIn) << "#!/bin/sh\n"
                            "xwininfo -root -children | grep -c 'Tarnavel 3D' > windows_seen\n"
                            "exec '" CONFIG_PROGRAM_PATH
                            "' --resolution 1024x768 --depth 16 --refresh default\n";
  fs::permissions(standIn, fs::perms::owner_all);
  ASSERT_FALSE(fs::exists(dir_ / "QVX.cfg"));

  startGame();
  waitUntilPlaying();
  EXPECT_EQ(readWhole(dir_ / "windows_seen"), "0\n") << "the window came before the settings";
  // What it wrote: option byte, then resolution 2 (1024 x 768), depth 0 (16), rate 7 (default).
  const std::string settings = readWhole(dir_ / "QVX.cfg");
  ASSERT_EQ(settings.size(), 13u);
  EXPECT_EQ(settings.substr(1), std::string("\x02\0\0\0\0\0\0\0\x07\0\0\0", 12));
  const std::string geometry = shell("xwininfo -id " + window_);
  EXPECT_NE(geometry.find("Width: 1024"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 768"), std::string::npos) << geometry;

  pressEscape();
  const Report report = waitForReport();
  EXPECT_TRUE(report.found);
  closeBox(box_);
  EXPECT_EQ(finishGame(), 0) << gameErrors();
}

}  // namespace
