// The game on a Wayland desktop: Weston nested in a private Xvfb, the game once with SDL's own
// Wayland driver (a pure Wayland session: no X display at all) and once as an X client through
// XWayland (as SDL picks by default on a Wayland desktop, which offers both).
//
// Keys go where a keyboard's would: into Weston's output window on the outer Xvfb (xdotool
// there), from which Weston hands them to whichever of its clients has the keyboard focus: the
// game, and after Escape the report box. On Wayland SDL shows that box through zenity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/wayland_server.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::differingPixels;
using testsupport::eventually;
using testsupport::GameFolder;
using testsupport::holdKey;
using testsupport::parseGameReport;
using testsupport::pause;
using testsupport::shell;

// The limit of a wait on the game here: longer than testsupport::GAME_SECONDS, for the game
// draws in software through a compositor that draws in software too.
constexpr int WAYLAND_GAME_SECONDS = 90;
// A screen where more pixels than this changed shows something else (of 1024 x 768).
constexpr long WHOLE_SCREEN_CHANGED = 300000;

testsupport::XServer xServer({"-br"});

enum class Driver { Wayland, XWayland };

struct Variant {
  const char* name;
  Driver driver;
  char resolutionIndex;  // into the game's table: 1 is 800 x 600, 2 is 1024 x 768
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

// All at 32 bits and 75 Hz, a rate the compositor does not run at: on Wayland the compositor
// owns the mode, and the game runs at its rate instead of refusing to start. 1024 x 768 is the
// output's own size; 800 x 600 is shown scaled to the output.
const Variant VARIANTS[] = {
    {"SdlWaylandDriver", Driver::Wayland, 2},
    {"SdlWaylandDriverScaled800x600", Driver::Wayland, 1},
    {"ThroughXWayland", Driver::XWayland, 2},
};

class WaylandEndToEnd : public ::testing::TestWithParam<Variant> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(xServer.start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xServer.stop(); }

  void SetUp() override {
    ASSERT_TRUE(game_.addData(GAME_DATA_DIR, GameFolder::Data::Copied));
    if (!weston_.start()) {
      if (testsupport::everySuiteMustRun()) {
        FAIL() << "Weston did not start, and TARNAVEL_REQUIRE_ALL asks every suite to run: "
               << weston_.failure();
      }
      GTEST_SKIP() << "Weston did not start: " << weston_.failure();
    }
    // The keyboard and the pointer on Weston's window from the start, as on a desktop where
    // the compositor is all there is. (Weston drops its keyboard focus while its window lacks
    // the X focus and restores the one it had when the focus comes back, which would be none
    // for a game that opened meanwhile.)
    shell("timeout 10 xdotool windowfocus --sync " + weston_.outputWindow() +
          " mousemove --window " + weston_.outputWindow() + " 512 384");
    // What the desktop looks like before the game: Weston's background and panel, once its
    // shell has drawn them (the screen is no longer black and holds still).
    std::string previous = screenshot("desktop0.png");
    ASSERT_TRUE(eventually(
        [&] {
          desktop_ = screenshot("desktop.png");
          const bool settled = differingPixels(previous, desktop_) == 0 &&
                               differingPixels(desktop_, blackScreen()) > WHOLE_SCREEN_CHANGED;
          previous = screenshot("desktop0.png");
          return settled;
        },
        WAYLAND_GAME_SECONDS))
        << "Weston's desktop never appeared";
  }

  // A black picture of the screen's size, to compare with.
  std::string blackScreen() const {
    std::string path = (game_ / "black.png").string();
    if (!fs::exists(path)) shell("convert -size 1024x768 xc:black '" + path + "'");
    return path;
  }

  void TearDown() override {
    game_.kill();
    weston_.stop();
    if (HasFailure()) game_.keep();
  }

  // The game, with the environment a client of this compositor has.
  void startGame() {
    std::vector<std::string> arguments = {"/usr/bin/env"};
    if (GetParam().driver == Driver::Wayland) {
      arguments.insert(arguments.end(), {"-u", "DISPLAY", "SDL_VIDEODRIVER=wayland"});
    } else {
      arguments.insert(arguments.end(),
                       {"DISPLAY=" + weston_.xwaylandDisplay(), "SDL_VIDEODRIVER=x11"});
    }
    arguments.insert(arguments.end(), {"WAYLAND_DISPLAY=" + weston_.socket(),
                                       "XDG_RUNTIME_DIR=" + weston_.runtimeFolder(), GAME_PATH});
    ASSERT_TRUE(game_.start(arguments));
  }

  std::string screenshot(const std::string& name) const {
    return testsupport::screenshot(game_ / name);
  }

  // Waits until the game covers Weston's output with its scene drawn twice alike (the screen
  // settles once the textures are up and the skier stands), keeping the second as the "before"
  // picture of the slope standing still; then until Weston's output window holds the X focus,
  // through which the keys reach the compositor (it gives its keyboard to the game's surface).
  void waitUntilPlaying() {
    std::string previous = screenshot("playing0.png");
    ASSERT_TRUE(eventually(
        [&] {
          if (!game_.running()) return true;
          const std::string shot = screenshot("playing.png");
          const long sinceBefore = differingPixels(previous, shot);
          const bool settled = differingPixels(desktop_, shot) > WHOLE_SCREEN_CHANGED &&
                               differingPixels(desktop_, previous) > WHOLE_SCREEN_CHANGED &&
                               sinceBefore >= 0 && sinceBefore < testsupport::SLOPE_MOVED_PIXELS &&
                               testsupport::isDrawnFrame(shot);
          previous = screenshot("playing0.png");
          return settled;
        },
        WAYLAND_GAME_SECONDS))
        << "the game never covered the desktop\n"
        << game_.errors();
    ASSERT_TRUE(game_.running()) << game_.errors();
    standing_ = (game_ / "playing.png").string();
    // Keys reach the game through the keyboard Weston reads: its output window on the outer
    // Xvfb, which must hold the X focus.
    ASSERT_TRUE(testsupport::giveFocus(weston_.outputWindow()))
        << "Weston's output window never got the X focus";
  }

  // Presses Up once; the slope must move.
  void startSkiing() {
    holdKey("Up");
    ASSERT_TRUE(testsupport::waitForSlopeToMove(game_.path(), standing_, 30))
        << "the skier never started: the press of Up was lost";
  }

  // Closes the report box with one Return, which the compositor gives to the box once it shows:
  // first the screen must show it (it differs from the desktop and from the game's last frame,
  // and holds still).
  void closeReportBox() {
    std::string previous = screenshot("box0.png");
    ASSERT_TRUE(eventually(
        [&] {
          const std::string shot = screenshot("box.png");
          const bool shown = differingPixels(previous, shot) == 0 &&
                             differingPixels(desktop_, shot) > 0 &&
                             differingPixels(standing_, shot) > 0;
          previous = screenshot("box0.png");
          return shown;
        },
        WAYLAND_GAME_SECONDS))
        << "the report box never showed";
    holdKey("Return");
  }

  GameFolder game_{"e2e_wayland"};
  testsupport::WaylandServer weston_{GetParam().driver == Driver::XWayland};
  std::string desktop_;
  std::string standing_;
};

TEST_P(WaylandEndToEnd, TheGameStartsSkisAndEscapeGivesTheReportAndExitZero) {
  // The option byte, the resolution, 32 bits (1), 75 Hz (3).
  const char settings[13] = {1, GetParam().resolutionIndex, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
  std::ofstream(game_ / "QVX.cfg", std::ios::binary).write(settings, sizeof settings);
  startGame();
  waitUntilPlaying();
  startSkiing();
  pause(2000);
  // Escape once; the report line must come.
  holdKey("Escape");

  ASSERT_TRUE(
      eventually([&] { return parseGameReport(game_.output()).found; }, WAYLAND_GAME_SECONDS))
      << game_.output() << game_.errors();
  EXPECT_GT(parseGameReport(game_.output()).rows, 0) << game_.output();
  // The box is up and waits for the player; it opened (SDL says so when it cannot).
  EXPECT_NE(game_.errors().find("FRAMERATE TEST: FPS: "), std::string::npos) << game_.errors();
  pause(2000);
  EXPECT_TRUE(game_.running()) << "the report box did not wait for the player\n" << game_.errors();
  EXPECT_EQ(game_.errors().find("could not be shown"), std::string::npos) << game_.errors();
  if (GetParam().driver == Driver::Wayland) {
    EXPECT_NE(shell("pgrep -x -P " + std::to_string(game_.pid()) + " zenity"), "")
        << "no zenity shows the box";
  } else {
    EXPECT_NE(shell("DISPLAY=" + weston_.xwaylandDisplay() + " xwininfo -root -tree")
                  .find("\"FRAMERATE TEST\""),
              std::string::npos)
        << "no report box on XWayland's display";
  }
  screenshot("report_box.png");

  closeReportBox();
  EXPECT_EQ(game_.finish(WAYLAND_GAME_SECONDS), 0) << game_.errors();
}

INSTANTIATE_TEST_SUITE_P(Drivers, WaylandEndToEnd, ::testing::ValuesIn(VARIANTS),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
