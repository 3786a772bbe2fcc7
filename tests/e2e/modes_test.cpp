// The game on a display with real modes: Xorg with the dummy video driver, a 1920x1080 desktop
// that offers 640x480 to 1280x1024 (tests/support/x_server.h). The game asks for 1024x768 at
// 75 Hz; xrandr tells which mode the screen shows. Driven with xdotool as in the other
// end-to-end tests; with no window manager on the server, the test sets the window state a
// window manager sets when it minimises a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/display_modes.h"
#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/sound_recording.h"
#include "tests/support/x_server.h"

namespace {

using testsupport::closeMessageBox;
using testsupport::currentMode;
using testsupport::differingPixels;
using testsupport::eventually;
using testsupport::GAME_SECONDS;
using testsupport::GameFolder;
using testsupport::holdKey;
using testsupport::outputModes;
using testsupport::parseGameReport;
using testsupport::pause;
using testsupport::readWhole;
using testsupport::screenshot;
using testsupport::shell;
using testsupport::waitForWindow;
using testsupport::windowWithName;

constexpr int END_SECONDS = 30;   // for a run to end once told to
constexpr int MODE_SECONDS = 15;  // for the desktop mode to come back after an ending
constexpr const char* DESKTOP_MODE = "1920x1080@60";
constexpr const char* GAME_MODE = "1024x768@75";

// A black root window (-br): anything else on screen was drawn.
testsupport::XServer xorg(testsupport::XServerKind::XorgDummy, {"-br"});
bool serverStarted = false;

// The display-mode guardian the game started: its child running the helper; -1 when none.
pid_t guardianOf(pid_t game) {
  pid_t found = -1;
  for (const pid_t pid : testsupport::processesNamed("tarnavel_mode_g")) {
    testsupport::ProcessStat stat;
    if (testsupport::readProcessStat(pid, 0, stat) && stat.parent == game) found = pid;
  }
  return found;
}

bool processGone(pid_t pid) {
  testsupport::ProcessStat stat;
  return !testsupport::readProcessStat(pid, 0, stat) || stat.state == 'Z' || stat.state == 'X';
}

class DisplayModes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The guardian says which word ended its wait (restored, crashed, or none), on the game's
    // standard error.
    setenv("TARNAVEL_GUARDIAN_LOG", "1", 1);
    serverStarted = xorg.start();
    // The runs ended by SIGSEGV and SIGABRT leave no core files; the status names the signal.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }
  static void TearDownTestSuite() { xorg.stop(); }

  void SetUp() override {
    if (!serverStarted) {
      if (testsupport::everySuiteMustRun()) {
        FAIL() << "Xorg with the dummy video driver did not start, and TARNAVEL_REQUIRE_ALL asks "
                  "every suite to run (it needs root and xserver-xorg-video-dummy)";
      }
      GTEST_SKIP() << "Xorg with the dummy video driver did not start (it needs root and the "
                      "package xserver-xorg-video-dummy)";
    }
    ASSERT_TRUE(game_.addData(GAME_DATA_DIR, GameFolder::Data::Copied));
    ASSERT_EQ(currentMode(), DESKTOP_MODE);
  }

  void TearDown() override {
    game_.kill();
    unsetenv("SDL_AUDIODRIVER");
    if (HasFailure()) game_.keep();
  }

  void configure(const std::string& arguments) {
    ASSERT_EQ(game_.configure(CONFIG_PROGRAM_PATH, arguments), 0)
        << readWhole(game_ / "config.log");
  }

  void startGame(const std::string& name = "game") { ASSERT_TRUE(game_.start({GAME_PATH}, name)); }

  // The exit code, 128 + the signal that ended it, or -1 when it did not end (then killed).
  int finishGame(int seconds = END_SECONDS) { return game_.finish(seconds); }

  // Waits for the window in the game's mode, holding the keyboard focus, with a drawn frame on
  // screen: from then on the game sees every press.
  void waitUntilPlaying() {
    window_ = waitForWindow("Tarnavel 3D");
    ASSERT_FALSE(window_.empty()) << game_.errors();
    ASSERT_TRUE(eventually([&] { return currentMode() == GAME_MODE; }, GAME_SECONDS))
        << "the mode never changed: " << currentMode();
    ASSERT_TRUE(testsupport::waitForFocus(window_))
        << "the game window never got the keyboard focus";
    ASSERT_FALSE(testsupport::waitForDrawnFrame(game_ / "first_frame.png").empty())
        << "nothing drawn\n"
        << game_.errors();
  }

  // What the guardian said on the game's standard error about the word that ended its wait.
  std::string guardianWord() const {
    const std::string errors = game_.errors();
    const std::string marker = "tarnavel_mode_guardian: the game ";
    const size_t at = errors.find(marker);
    return at == std::string::npos
               ? std::string()
               : errors.substr(at + marker.size(), errors.find('\n', at) - at - marker.size());
  }

  GameFolder game_{"e2e_modes"};
  std::string window_;
};

// --- The desktop mode after every ending ------------------------------------------------------

enum class Ending { Escape, AltF4, Signal };

struct EndingCase {
  const char* name;
  Ending how;
  int signalNumber;  // for Ending::Signal
  int runs;
};

// SIGSEGV and SIGABRT are sent at different moments of the run, so that some land inside the
// drawing, the allocator or Xlib.
const EndingCase ENDINGS[] = {
    {"Escape", Ending::Escape, 0, 1},        {"Alt+F4", Ending::AltF4, 0, 1},
    {"SIGTERM", Ending::Signal, SIGTERM, 1}, {"SIGINT", Ending::Signal, SIGINT, 1},
    {"SIGHUP", Ending::Signal, SIGHUP, 1},   {"SIGKILL", Ending::Signal, SIGKILL, 3},
    {"SIGSEGV", Ending::Signal, SIGSEGV, 5}, {"SIGABRT", Ending::Signal, SIGABRT, 5},
};

bool endsTheRunLikeEscape(int signalNumber) {
  return signalNumber == SIGTERM || signalNumber == SIGINT || signalNumber == SIGHUP;
}

TEST_F(DisplayModes, TheDesktopModeComesBackAfterEveryEnding) {
  configure("--resolution 1024x768 --depth 32 --refresh 75");
  int fatalRuns = 0;
  for (const EndingCase& c : ENDINGS) {
    for (int run = 1; run <= c.runs; ++run) {
      SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(run));
      startGame(std::string("game_") + c.name + "_" + std::to_string(run));
      waitUntilPlaying();
      if (HasFatalFailure()) return;
      pid_t guardian = -1;
      EXPECT_TRUE(eventually([&] { return (guardian = guardianOf(game_.pid())) > 0; }, 10))
          << "no display-mode guardian beside the game";

      int code = -1;
      if (c.how == Ending::Signal) {
        pause(100 + 170 * (run - 1));
        ASSERT_EQ(kill(game_.pid(), c.signalNumber), 0);
        code = finishGame();
        EXPECT_EQ(code, 128 + c.signalNumber) << "-1: the game hung\n" << game_.errors();
        if (endsTheRunLikeEscape(c.signalNumber)) {
          EXPECT_TRUE(parseGameReport(game_.output()).found) << game_.output();
          // No box was shown (its text also goes to standard error).
          EXPECT_EQ(game_.errors().find("FRAMERATE TEST"), std::string::npos) << game_.errors();
        }
        if (!endsTheRunLikeEscape(c.signalNumber)) ++fatalRuns;
      } else {
        if (c.how == Ending::Escape) {
          holdKey("Escape");
        } else {
          testsupport::pressKeys("alt+F4");
        }
        const std::string box = waitForWindow("FRAMERATE TEST");
        EXPECT_FALSE(box.empty()) << game_.errors();
        // Back in the desktop's mode before the box shows.
        EXPECT_EQ(currentMode(), DESKTOP_MODE);
        EXPECT_TRUE(parseGameReport(game_.output()).found) << game_.output();
        closeMessageBox(box);
        code = finishGame();
        EXPECT_EQ(code, 0) << game_.errors();
      }
      EXPECT_TRUE(eventually([&] { return currentMode() == DESKTOP_MODE; }, MODE_SECONDS))
          << "the desktop stayed at " << currentMode() << "\n"
          << game_.errors();
      if (guardian > 0) {
        EXPECT_TRUE(eventually([&] { return processGone(guardian); }, MODE_SECONDS))
            << "the guardian outlived the game";
      }
      // Escape, Alt+F4 and the ending signals put the mode back in the game itself, which then
      // tells its guardian; after the others the guardian put it back.
      const bool restoredByTheGame = c.how != Ending::Signal ||
                                     endsTheRunLikeEscape(c.signalNumber);
      EXPECT_TRUE(eventually([&] { return !guardianWord().empty(); }, MODE_SECONDS))
          << "the guardian said nothing\n"
          << game_.errors();
      if (restoredByTheGame) {
        EXPECT_EQ(guardianWord(), "said \"restored\"") << game_.errors();
      } else {
        EXPECT_NE(guardianWord(), "said \"restored\"") << game_.errors();
      }
      std::printf("%-8s run %d: exit %d, desktop mode afterwards %s\n", c.name, run, code,
                  currentMode().c_str());
      std::fflush(stdout);
    }
  }
  EXPECT_GE(fatalRuns, 10);
}

// --- A window leaves the mode alone -----------------------------------------------------------

TEST_F(DisplayModes, AGameInADesktopWindowLeavesTheDesktopModeAlone) {
  ASSERT_TRUE(game_.start({GAME_PATH, "--window", "800x600"}));
  window_ = waitForWindow("Tarnavel 3D");
  ASSERT_FALSE(window_.empty()) << game_.errors();
  ASSERT_FALSE(testsupport::waitForDrawnFrame(game_ / "first_frame.png", window_).empty())
      << "nothing drawn\n"
      << game_.errors();
  std::set<std::string> modesSeen{currentMode()};
  EXPECT_EQ(guardianOf(game_.pid()), -1) << "a guardian for a mode that never changes";
  ASSERT_TRUE(testsupport::giveFocus(window_)) << "the game window never got the focus";
  holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST");
  ASSERT_FALSE(box.empty()) << "no report box: the press of Escape was lost\n" << game_.errors();
  modesSeen.insert(currentMode());
  closeMessageBox(box);
  EXPECT_EQ(finishGame(), 0) << game_.errors();
  modesSeen.insert(currentMode());
  EXPECT_EQ(modesSeen, std::set<std::string>{DESKTOP_MODE});
}

// --- A mode the display lacks --------------------------------------------------------------

struct RefusedCase {
  const char* settings;  // config's arguments
  const char* asked;     // how the line names the mode
  const char* offers;    // what it says the display offers at that size
};

const RefusedCase REFUSED[] = {
    {"--resolution 1600x1200 --depth 32 --refresh 75", "1600x1200 at 75 Hz",
     "at 1600x1200 it offers no mode"},
    {"--resolution 1024x768 --depth 32 --refresh 85", "1024x768 at 85 Hz",
     "at 1024x768 it offers 60 Hz, 75 Hz"},
};

TEST_F(DisplayModes, AModeTheDisplayLacksIsRefusedWithItsBoxAndTheModeNeverChanges) {
  for (const RefusedCase& c : REFUSED) {
    SCOPED_TRACE(c.settings);
    configure(c.settings);
    startGame();
    std::set<std::string> modesSeen;
    std::string box;
    ASSERT_TRUE(eventually(
        [&] {
          modesSeen.insert(currentMode());
          return !(box = windowWithName("SHUTDOWN ERROR")).empty();
        },
        GAME_SECONDS))
        << game_.errors();
    modesSeen.insert(currentMode());
    EXPECT_EQ(modesSeen, std::set<std::string>{DESKTOP_MODE});
    const std::string errors = game_.errors();
    EXPECT_NE(errors.find("SHUTDOWN ERROR: AHH... It blew up creating the window!"),
              std::string::npos)
        << errors;
    // One line says why (the box, echoed below it, says it again in sentences of its own).
    std::istringstream lines(errors);
    std::string line;
    int why = 0;
    while (std::getline(lines, line)) {
      if (line.rfind("Tarnavel 3D: ", 0) != 0 || line.find("does not offer") == std::string::npos) {
        continue;
      }
      ++why;
      EXPECT_NE(line.find(c.asked), std::string::npos) << line;
      EXPECT_NE(line.find(c.offers), std::string::npos) << line;
      EXPECT_NE(line.find("config"), std::string::npos) << line;
    }
    EXPECT_EQ(why, 1) << errors;
    closeMessageBox(box);
    EXPECT_EQ(finishGame(), 2) << errors;
    EXPECT_EQ(currentMode(), DESKTOP_MODE);
    EXPECT_EQ(game_.output().find("FPS:"), std::string::npos);
  }
}

// --- The configuration program's list ---------------------------------------------------

TEST_F(DisplayModes, TheConfigurationListOffersExactlyTheTableModesTheDisplayHas) {
  const std::string command = "cd '" + game_.path().string() +
                              "' && '" CONFIG_PROGRAM_PATH "' --list";
  const std::string list = shell(command);
  const std::vector<testsupport::OutputMode> modes = outputModes();
  ASSERT_FALSE(modes.empty());
  auto has = [&](const Resolution& r, int rate) {
    for (const testsupport::OutputMode& mode : modes) {
      if (mode.width != r.width || mode.height != r.height) continue;
      if (rate == 0 || std::lround(mode.rate) == rate) return true;
    }
    return false;
  };
  int offered = 0;
  for (int i = 0; i < RESOLUTION_COUNT; ++i) {
    const bool there = has(RESOLUTIONS[i], 0);
    offered += there ? 1 : 0;
    char expected[64];
    std::snprintf(expected, sizeof expected, "  %d  %dx%-6d %s\n", i, RESOLUTIONS[i].width,
                  RESOLUTIONS[i].height, there ? "offered" : "not offered");
    EXPECT_NE(list.find(expected), std::string::npos) << expected << "in\n" << list;
  }
  // The server was set up with 640x480, 800x600, 1024x768 and 1280x1024, never 1600x1200.
  EXPECT_GE(offered, 4);
  EXPECT_FALSE(has(RESOLUTIONS[5], 0));
  for (int i = 0; i < REFRESH_RATE_COUNT; ++i) {
    std::string where;
    for (int r = 0; r < RESOLUTION_COUNT; ++r) {
      if (has(RESOLUTIONS[r], REFRESH_RATES[i])) {
        where += " " + std::to_string(RESOLUTIONS[r].width) + "x" +
                 std::to_string(RESOLUTIONS[r].height);
      }
    }
    if (where.empty()) where = " none";
    const std::string name = REFRESH_RATES[i] == 0 ? "default" : std::to_string(REFRESH_RATES[i]);
    char expected[160];
    std::snprintf(expected, sizeof expected, "  %d  %-8s%s\n", i, name.c_str(), where.c_str());
    EXPECT_NE(list.find(expected), std::string::npos) << expected << "in\n" << list;
  }
  EXPECT_NE(list.find("This display runs at 1920x1080"), std::string::npos) << list;
}

// --- Minimised, and the focus coming back --------------------------------------------------

TEST_F(DisplayModes, MinimisedTheGameRestsAndDrawsAgainOnceRestored) {
  configure("--resolution 1024x768 --depth 32 --refresh 75");
  // The sound plays to a PulseAudio server of the test's own, as on a desktop.
  testsupport::PulseServer pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure();
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  // The timer's own count of its ticks, written when the run ends.
  const std::string stats = (game_ / "timer_stats.txt").string();
  setenv("TARNAVEL_TIMER_STATS", stats.c_str(), 1);
  startGame();
  unsetenv("TARNAVEL_TIMER_STATS");
  unsetenv("SDL_AUDIODRIVER");
  waitUntilPlaying();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(eventually([&] { return pulse.streamsPlaying() == 1; }, GAME_SECONDS))
      << "the game plays no sound to the server\n"
      << game_.errors();

  // Minimised, as a window manager marks it: SDL gives the desktop its mode back meanwhile.
  shell("xprop -id " + window_ + " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN");
  EXPECT_TRUE(eventually([&] { return currentMode() == DESKTOP_MODE; }, 10)) << currentMode();
  // Once the sound has faded out the game closes its sound device.
  EXPECT_TRUE(eventually([&] { return pulse.streamsPlaying() == 0; }, 10))
      << "the sound device stays open while minimised";
  pause(500);
  const testsupport::ProcessUsage usage = testsupport::usageOver(game_.pid(), 3000);
  ASSERT_GE(usage.cpuShare, 0.0);
  ASSERT_GE(usage.wakeUpsPerSecond, 0.0);
  std::printf("Minimised for 3 s: %.1f %% of one core, %.0f wake-ups a second\n",
              100.0 * usage.cpuShare, usage.wakeUpsPerSecond);
  EXPECT_LT(usage.cpuShare, 0.05);
  // The loop's rests (250 ms at most: 4 a second) and the tick's batches (10 a second): 14 a
  // second measured. The bound leaves 11 for the odd wake of SDL's threads and the X
  // connection; a loop that woke every 50 ms, or a tick every 10, already passes it, and so
  // does a sound device left running (its thread wakes for every buffer, ~94 a second).
  EXPECT_LT(usage.wakeUpsPerSecond, 25.0);

  // Restored: the game's mode and the drawing come back. The skier's head looks around by
  // itself, so frames drawn a moment apart differ.
  shell("xprop -id " + window_ + " -remove _NET_WM_STATE");
  EXPECT_TRUE(eventually([&] { return currentMode() == GAME_MODE; }, 10)) << currentMode();
  std::string previous = screenshot(game_ / "restored0.png");
  int shot = 0;
  EXPECT_TRUE(eventually(
      [&] {
        const std::string next = screenshot(game_ / ("restored" + std::to_string(++shot) + ".png"));
        const bool drawn = differingPixels(previous, next) > 0;
        previous = next;
        return drawn;
      },
      20))
      << "nothing drawn after the window came back";
  EXPECT_TRUE(eventually([&] { return pulse.streamsPlaying() == 1; }, 10))
      << "the sound does not come back once restored";

  ASSERT_TRUE(testsupport::giveFocus(window_)) << "the game window never got the focus back";
  holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST");
  ASSERT_FALSE(box.empty()) << "no report box: the press of Escape was lost\n" << game_.errors();
  const testsupport::GameReport report = parseGameReport(game_.output());
  ASSERT_TRUE(report.found) << game_.output();
  std::printf("Report after 3 s minimised: %s", game_.output().c_str());
  // Frames were drawn before and after, and counted.
  EXPECT_GT(report.fps, 0.0) << game_.output();
  closeMessageBox(box);
  EXPECT_EQ(finishGame(), 0) << game_.errors();
  EXPECT_EQ(currentMode(), DESKTOP_MODE);

  // The simulation went on at its pace meanwhile: a tick for every millisecond of the run,
  // minimised or not, those run and those given up after a stall together (a paused
  // simulation would lack the 3.5 s minimised, a third of this run).
  const std::string text = readWhole(stats);
  unsigned long long ticks = 0, skipped = 0;
  double seconds = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "ticks %llu\nskipped_ticks %llu\ntimer_seconds %lf", &ticks,
                        &skipped, &seconds),
            3)
      << text;
  const double perSecond = double(ticks + skipped) / seconds;
  std::printf("Ticks: %llu run, %llu given up in %.3f s: %.1f a second\n", ticks, skipped, seconds,
              perSecond);
  // 1000 a second; the margin covers the tick in progress at either end and the rounding of
  // a catch-up (a few ticks in a run of about ten seconds).
  EXPECT_NEAR(perSecond, 1000.0, 10.0) << text;
}

TEST_F(DisplayModes, WhenTheFocusComesBackTheGameIsFullScreenInItsModeAgain) {
  configure("--resolution 1024x768 --depth 32 --refresh 75");
  startGame();
  waitUntilPlaying();
  if (HasFatalFailure()) return;

  // Another program takes the focus; with no window manager SDL then gives the desktop its mode.
  const testsupport::StartedProgram other = testsupport::startProgram(
      {"/usr/bin/xmessage", "-geometry", "+1200+100", "another program"}, game_.path().string(),
      "xmessage");
  ASSERT_GT(other.pid, 0);
  std::string otherWindow;
  ASSERT_TRUE(eventually([&] { return !(otherWindow = windowWithName("xmessage")).empty(); }, 20));
  // The game has held the focus since it drew (waitUntilPlaying); the other program takes it,
  // once.
  ASSERT_TRUE(testsupport::giveFocus(otherWindow)) << "xmessage never got the focus";
  EXPECT_TRUE(eventually([&] { return currentMode() == DESKTOP_MODE; }, 10))
      << currentMode() << "; focus on " << shell("xdotool getwindowfocus");

  // The player comes back to the game.
  ASSERT_TRUE(testsupport::giveFocus(window_)) << "the game window never got the focus back";
  EXPECT_TRUE(eventually([&] { return currentMode() == GAME_MODE; }, 10))
      << "the game stayed a window on the desktop: " << currentMode();
  const std::string geometry = shell("xwininfo -id " + window_);
  EXPECT_NE(geometry.find("Absolute upper-left X:  0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Absolute upper-left Y:  0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Width: 1024"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 768"), std::string::npos) << geometry;
  testsupport::killProgram(other.pid);

  holdKey("Escape");
  const std::string box = waitForWindow("FRAMERATE TEST");
  ASSERT_FALSE(box.empty()) << game_.errors();
  EXPECT_EQ(currentMode(), DESKTOP_MODE);
  closeMessageBox(box);
  EXPECT_EQ(finishGame(), 0) << game_.errors();
}

}  // namespace
