// The entry routine: the shutdown report's exact text, and whole runs of gameMain against the
// headless window system in a folder of its own, watched with inotify to see which files the
// game opened.
#include "app/game_main.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/render_window.h"
#include "game/game_state.h"
#include "game/pause.h"
#include "game/scene.h"
#include "game/sound_cues.h"
#include "game/virtual_keys.h"
#include "model/mesh_model.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/window_headless.h"
#include "platform/virtual_keys.h"
#include "tests/support/files.h"
#include "tests/support/polling.h"

namespace fs = std::filesystem;
using platform::headless::RecordedMessage;
using platform::headless::Step;
using testsupport::readWhole;

namespace {

// --- The report ---------------------------------------------------------------------------

struct ReportCase {
  int32_t frames;
  long wholeSeconds;
  double exactSeconds;
  int crashes;
  int rows;
  const char* expected;
};

const ReportCase REPORT_CASES[] = {
    {600, 3, 3.4, 2, 45, "FPS: 200.000000  Offtas: 2  Distance covered: 45"},
    {1, 7, 7.0, 0, 0, "FPS: 0.142857  Offtas: 0  Distance covered: 0"},
    {0, 12, 12.9, 32767, 32767, "FPS: 0.000000  Offtas: 32767  Distance covered: 32767"},
    // Shorter than a whole second: frames per exact second instead of a division by zero.
    {100, 0, 0.5, 1, 3, "FPS: 200.000000  Offtas: 1  Distance covered: 3"},
    // No measurable length at all: 0.
    {5, 0, 0.0, 0, 0, "FPS: 0.000000  Offtas: 0  Distance covered: 0"},
    {0, 0, 0.0, 0, 0, "FPS: 0.000000  Offtas: 0  Distance covered: 0"},
};

TEST(FormatReport, GivesTheExactTextForEveryCase) {
  for (const ReportCase& c : REPORT_CASES) {
    char buffer[1000];
    const int length = formatReport(buffer, sizeof buffer, c.frames, c.wholeSeconds, c.exactSeconds,
                                    c.crashes, c.rows);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(length, static_cast<int>(std::string(c.expected).size()));
  }
}

TEST(FormatReport, ASmallBufferIsCutShortAndStillTerminated) {
  char buffer[12];
  std::memset(buffer, 'x', sizeof buffer);
  const int length = formatReport(buffer, sizeof buffer, 600, 3, 3.0, 2, 45);
  EXPECT_EQ(length, 48);
  EXPECT_STREQ(buffer, "FPS: 200.00");
}

// --- Whole runs -----------------------------------------------------------------------------

const char* const MODEL_ERROR = "Couldn't load the model data\\model.ms3d";

// Every model handle the entry routine fills, to check and to free between runs.
std::vector<MeshModel**> allHandles() {
  std::vector<MeshModel**> handles;
  for (MeshModel*& model : snowModels) handles.push_back(&model);
  for (MeshModel*& model : treeModels) handles.push_back(&model);
  for (MeshModel** model : {&skierHeadModel, &skierLegModel, &skierBodyModel, &skierSingleModel}) {
    handles.push_back(model);
  }
  return handles;
}

// A folder with a copy of data/, made the working directory for one run; inotify watches it and
// data/ for every file opened.
class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    fs::create_directory(dir_ / "data");
    for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR)) {
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), dir_ / "data" / entry.path().filename());
    }
    ASSERT_TRUE(dir_.enter());

    platform::headless::resetWindowSystem();
    platform::headless::clearRecordedMessages();
    platform::headless::setMessagesQuiet(true);
    for (auto& key : keys) key.store(0);
    unsetenv("TARNAVEL_TIMER_STATS");
    appActive = 1;  // as at program start; a minimised run before leaves it 0
  }

  void TearDown() override {
    watch_.stop();
    for (MeshModel** handle : allHandles()) {
      delete *handle;
      *handle = nullptr;
    }
    for (auto& key : keys) key.store(0);
    platform::headless::resetWindowSystem();
    platform::headless::setMessagesQuiet(false);
  }

  void writeSettings(uint8_t resolution) {
    const uint8_t bytes[13] = {1, resolution, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
    std::ofstream(dir_ / "QVX.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), 13);
  }

  // A configuration program that only leaves a mark that it ran.
  void writeStandInConfig() {
    const fs::path script = dir_ / "config.exe";
    std::ofstream(script) << "#!/bin/sh\ntouch config_ran\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  void startWatching() {
    ASSERT_TRUE(watch_.add(dir_ / "data", "data/"));
    ASSERT_TRUE(watch_.add(dir_.path()));
  }

  // Names of the files opened since startWatching (data/ files with their folder).
  std::set<std::string> openedFiles() { return watch_.opened(); }

  // Runs the game with `options` on its command line, its standard output captured (and its
  // standard error, when `captureErrors`).
  int runGame(std::vector<std::string> options = {}, bool captureErrors = false) {
    ::testing::internal::CaptureStdout();
    if (captureErrors) ::testing::internal::CaptureStderr();
    options.insert(options.begin(), "tarnavel");
    std::vector<char*> argv;
    for (std::string& option : options) argv.push_back(option.data());
    argv.push_back(nullptr);
    const int code = gameMain(platform::currentInstance(), int(options.size()), argv.data());
    stdout_ = ::testing::internal::GetCapturedStdout();
    if (captureErrors) stderr_ = ::testing::internal::GetCapturedStderr();
    return code;
  }

  static std::vector<RecordedMessage> messagesTitled(const std::string& title) {
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& message : platform::headless::recordedMessages()) {
      if (message.title == title) found.push_back(message);
    }
    return found;
  }

  // A refused display mode leaves the window class registered, as the window code is written to.
  static void expectNothingHeld(bool classMayStay = false) {
    const platform::headless::WindowSystemState state = platform::headless::windowSystemState();
    if (!classMayStay) {
      EXPECT_FALSE(state.classRegistered);
    }
    EXPECT_FALSE(state.displayModeChanged);
    EXPECT_FALSE(state.cursorHidden);
    EXPECT_FALSE(state.windowExists);
    EXPECT_FALSE(state.surfaceHeld);
    EXPECT_FALSE(state.contextExists);
  }

  testsupport::ScratchFolder dir_{"game_main"};
  testsupport::OpenedFilesWatch watch_;
  std::string stdout_;
  std::string stderr_;
};

struct MissingModelCase {
  const char* missing;
  int loadedBefore;  // handles filled with a loaded model before the failing one
};

// The failing model is stored in its handle before its load; no later model is created.
const MissingModelCase MISSING_MODEL_CASES[] = {
    {"data/SnowSquare.ms3d", 0},
    {"data/Tree7.ms3d", 16},
    {"data/Skier_head.ms3d", 20},
    {"data/SkierSingle.ms3d", 23},
};

TEST_F(GameRun, AMissingModelStopsStartUpBeforeAnyWindowOrSettings) {
  writeStandInConfig();  // no QVX.cfg: reading the settings would run it
  for (const MissingModelCase& c : MISSING_MODEL_CASES) {
    SCOPED_TRACE(c.missing);
    const fs::path missing = dir_ / c.missing;
    const fs::path aside = dir_ / "aside.ms3d";
    fs::rename(missing, aside);
    platform::headless::clearRecordedMessages();
    platform::headless::resetWindowSystem();
    startWatching();

    EXPECT_EQ(runGame(), 1);  // a model that fails to load: 1

    const auto& messages = platform::headless::recordedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[0].text, MODEL_ERROR);
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(stdout_, "");  // no report
    // Not a single window step, and neither the settings file nor the configuration program.
    EXPECT_TRUE(platform::headless::windowCallLog().empty());
    EXPECT_FALSE(fs::exists(dir_ / "config_ran"));
    const std::set<std::string> opened = openedFiles();
    EXPECT_EQ(opened.count("QVX.cfg"), 0u);

    const std::vector<MeshModel**> handles = allHandles();
    for (int i = 0; i < static_cast<int>(handles.size()); ++i) {
      EXPECT_EQ(*handles[i] != nullptr, i <= c.loadedBefore) << "handle " << i;
    }
    // Nothing after the failing model was even opened.
    if (std::string(c.missing) == "data/Tree7.ms3d") {
      for (const char* later :
           {"data/Tree8.ms3d", "data/Tree9.ms3d", "data/Tree10.ms3d", "data/Skier_head.ms3d",
            "data/Skier_leg.ms3d", "data/Skier.ms3d", "data/SkierSingle.ms3d"}) {
        EXPECT_EQ(opened.count(later), 0u) << later;
      }
      for (const char* earlier : {"data/SnowSquare.ms3d", "data/Tree1.ms3d", "data/Tree6.ms3d"}) {
        EXPECT_EQ(opened.count(earlier), 1u) << earlier;
      }
    }
    if (std::string(c.missing) == "data/SnowSquare.ms3d") {
      for (const std::string& name : opened)
        EXPECT_EQ(name.rfind("data/Tree", 0), std::string::npos) << name;
    }

    fs::rename(aside, missing);
    watch_.stop();
    for (MeshModel** handle : handles) {
      delete *handle;
      *handle = nullptr;
    }
  }
}

// Whether `text` is exactly a report of a run with no crash and no distance.
bool isEmptyRunReport(const std::string& text) {
  double fps = -1;
  int crashes = -1;
  int rows = -1;
  if (std::sscanf(text.c_str(), "FPS: %lf  Offtas: %d  Distance covered: %d", &fps, &crashes,
                  &rows) != 3) {
    return false;
  }
  char expected[100];
  std::snprintf(expected, sizeof expected, "FPS: %f  Offtas: 0  Distance covered: 0", fps);
  return text == expected;
}

// Ends the run from outside, the way the player would, once the loop is going.
void pressEscapeSoon(std::chrono::milliseconds after) {
  std::this_thread::sleep_for(after);
  keys[platform::VK_ESCAPE].store(1);
}

TEST_F(GameRun, EscapeEndsTheRunWithTheReportAndExitCodeZero) {
  writeSettings(2);
  startWatching();
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(300));
  const int code = runGame();
  player.join();

  EXPECT_EQ(code, 0);
  const auto reports = messagesTitled("FRAMERATE TEST");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(isEmptyRunReport(reports[0].text)) << reports[0].text;
  EXPECT_EQ(reports[0].icon, platform::MessageIcon::Information);
  EXPECT_EQ(stdout_, reports[0].text + "\n");
  EXPECT_EQ(platform::headless::recordedMessages().size(), 1u);
  expectNothingHeld();
  // All 24 models were loaded before the settings were read; the mode came from the file.
  for (MeshModel** handle : allHandles()) EXPECT_NE(*handle, nullptr);
  EXPECT_EQ(openedFiles().count("QVX.cfg"), 1u);
  bool changed = false;
  for (const std::string& line : platform::headless::windowCallLog()) {
    if (line.rfind("changeDisplayMode 1024x768x32@75", 0) == 0) changed = true;
  }
  EXPECT_TRUE(changed);
}

TEST_F(GameRun, ACloseFromTheDesktopEndsTheRunTheSameWay) {
  writeSettings(0);
  // Alt+F4 as the desktop delivers it: a system key that the default handling turns into a close.
  platform::headless::queueDesktopMessage(
      {nullptr, platform::WM_SYSKEYDOWN, platform::VK_F4, platform::KEY_ALT_DOWN | 1});
  EXPECT_EQ(runGame(), 0);
  const auto reports = messagesTitled("FRAMERATE TEST");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(isEmptyRunReport(reports[0].text)) << reports[0].text;
  expectNothingHeld();
}

// One value of the timer statistics file (e.g. "frames", the count the report divides); -1 when
// it is not there.
double statsValue(const fs::path& path, const std::string& wanted) {
  std::ifstream stats(path);
  std::string key;
  double value = -1;
  while (stats >> key) {
    if (key == wanted) {
      stats >> value;
      return value;
    }
    std::string rest;
    std::getline(stats, rest);
  }
  return -1;
}

long framesInStats(const fs::path& path) { return static_cast<long>(statsValue(path, "frames")); }

TEST_F(GameRun, WhileMinimisedTheLoopRestsAndCountsNoFrame) {
  writeSettings(0);  // 640 x 480 keeps the software renderer quick
  setenv("TARNAVEL_TIMER_STATS", (dir_ / "stats.txt").c_str(), 1);
  // Minimised before the loop's first pass, for the whole run.
  platform::headless::queueDesktopMessage({nullptr, platform::WM_ACTIVATE,
                                           platform::makeActivateParam(platform::WA_INACTIVE, true),
                                           0});
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(1500));
  EXPECT_EQ(runGame(), 0);
  player.join();
  const auto reports = messagesTitled("FRAMERATE TEST");
  ASSERT_EQ(reports.size(), 1u);
  // Nothing was drawn, so nothing is counted: the report does not turn idle passes into a rate.
  EXPECT_TRUE(isEmptyRunReport(reports[0].text)) << reports[0].text;
  double fps = -1;
  ASSERT_EQ(std::sscanf(reports[0].text.c_str(), "FPS: %lf", &fps), 1);
  EXPECT_EQ(fps, 0.0);
  EXPECT_EQ(framesInStats(dir_ / "stats.txt"), 0);
  const platform::headless::WindowSystemState state = platform::headless::windowSystemState();
  EXPECT_EQ(state.swapCount, 0);
  // The loop waited for messages instead of spinning. A wait the tick did not wake lasts its
  // whole 250 ms, so the run's length allows at most that many waits plus the one woken; measured
  // 6 in runs of 1.41 to 1.53 s (with both cores busy too), where a spinning
  // loop makes thousands of passes. The lower bound leaves each wait up to twice its time-out on
  // a busy machine.
  const double seconds = statsValue(dir_ / "stats.txt", "timer_seconds");
  ASSERT_GT(seconds, 0.0);
  EXPECT_LE(state.messageWaits, static_cast<int>(seconds / 0.25) + 1) << seconds << " s";
  EXPECT_GE(state.messageWaits, static_cast<int>(seconds / 0.5)) << seconds << " s";
}

// Minimises the running game: the message the desktop sends. Any thread.
void minimise() {
  platform::headless::queueDesktopMessage({nullptr, platform::WM_ACTIVATE,
                                           platform::makeActivateParam(platform::WA_INACTIVE, true),
                                           0});
}

// Restores it again, with the focus.
void restore() {
  platform::headless::queueDesktopMessage(
      {nullptr, platform::WM_ACTIVATE, platform::makeActivateParam(platform::WA_ACTIVE, false), 0});
}

// Waits until the game's loop rests, waiting for messages; false if it never did.
bool waitUntilTheLoopRests() {
  return testsupport::eventually([] { return platform::headless::messageWaitInProgress(); });
}

// The end of the run wakes the loop resting while minimised. Its waits here last until woken
// (holdMessageWaits), so the run can end only through that wake: Escape, pressed while the loop
// rests, ends the one wait there is, woken.
TEST_F(GameRun, TheEndOfTheRunWakesTheRestingLoop) {
  writeSettings(0);
  minimise();  // before the loop's first pass
  platform::headless::holdMessageWaits(true);
  std::atomic<bool> rested{false};
  std::thread player([&rested] {
    rested = waitUntilTheLoopRests();
    keys[platform::VK_ESCAPE].store(1);
  });
  EXPECT_EQ(runGame(), 0);
  player.join();
  EXPECT_TRUE(rested.load()) << "the minimised loop never waited for messages";
  const platform::headless::WindowSystemState state = platform::headless::windowSystemState();
  EXPECT_EQ(state.messageWaits, 1);
  EXPECT_EQ(state.messageWaitsWoken, 1) << "the wait ran out instead of being woken";
}

// A run minimised once and restored goes back to a tick a wake, for the rest of the run: the
// timer wakes for each tick again, not once a hundred ticks. Minimised here for a third of a
// second (three batches; the loop rests until the restore comes), then restored and drawing
// for a second and a half. One wake a tick there makes the run's wakes well over a tenth of
// its ticks, also when many wakes are late enough to find two ticks due; batches of a hundred
// left in force after the restore make them about a hundredth.
TEST_F(GameRun, AfterARestoreTheTimerWakesForEachTickAgain) {
  writeSettings(0);
  const fs::path statsPath = dir_ / "stats.txt";
  setenv("TARNAVEL_TIMER_STATS", statsPath.c_str(), 1);
  minimise();
  platform::headless::holdMessageWaits(true);
  std::atomic<bool> rested{false};
  std::thread player([&rested] {
    rested = waitUntilTheLoopRests();
    testsupport::pause(300);
    restore();
    testsupport::pause(1500);
    keys[platform::VK_ESCAPE].store(1);
  });
  EXPECT_EQ(runGame(), 0);
  player.join();
  EXPECT_TRUE(rested.load()) << "the minimised loop never waited for messages";
  const platform::headless::WindowSystemState state = platform::headless::windowSystemState();
  EXPECT_EQ(state.messageWaits, 1);  // minimised once
  EXPECT_GT(state.swapCount, 0);     // restored, drawing
  const double ticks = statsValue(statsPath, "ticks");
  const double wakes = statsValue(statsPath, "wakes");
  ASSERT_GE(ticks, 1500.0);
  EXPECT_GT(wakes, ticks / 10) << wakes << " wakes for " << ticks << " ticks";
}

// Frames drawn while paused are frames the player saw (the still slope under the pause
// overlay): counted like any other, so the report's rate is the rate of the whole run.
TEST_F(GameRun, FramesDrawnWhilePausedAreCountedInTheReportsRate) {
  writeSettings(0);
  const fs::path statsPath = dir_ / "stats.txt";
  setenv("TARNAVEL_TIMER_STATS", statsPath.c_str(), 1);
  // P, before the loop's first pass: paused for the whole run, which Escape still ends.
  platform::headless::queueDesktopMessage({nullptr, platform::WM_KEYDOWN, KEY_P, 1});
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(800));
  EXPECT_EQ(runGame(), 0);
  player.join();
  EXPECT_TRUE(isPaused()) << "the run was not paused";
  const int swaps = platform::headless::windowSystemState().swapCount;
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(framesInStats(statsPath), swaps);
  const auto reports = messagesTitled("FRAMERATE TEST");
  ASSERT_EQ(reports.size(), 1u);
  double fps = -1;
  ASSERT_EQ(std::sscanf(reports[0].text.c_str(), "FPS: %lf", &fps), 1) << reports[0].text;
  EXPECT_GT(fps, 0.0) << reports[0].text;
}

// The display is held awake only while the run is played: not paused, not minimised, not once
// the run is over. A crash's rumble stops with the pause and with the end of the run, before the
// report box, rather than buzzing on until the pad's next poll after its time. The player
// waits at each step for the game to show it has taken the step.
TEST_F(GameRun, OnlyAPlayedRunKeepsTheDisplayAwakeAndPadsStillWhenItStops) {
  using platform::headless::displayKeptAwake;
  using platform::headless::padsRumbling;
  writeSettings(0);
  const auto pressP = [] {
    platform::headless::queueDesktopMessage({nullptr, platform::WM_KEYDOWN, KEY_P, 1});
    platform::headless::queueDesktopMessage(
        {nullptr, platform::WM_KEYUP, KEY_P,
         1 | platform::KEY_WAS_DOWN | platform::KEY_RELEASED});
  };
  const auto crash = [] { soundCues.crashes.fetch_add(1); };  // as the tick counts one
  std::vector<std::string> failed;
  std::thread player([&] {
    const auto step = [&failed](const char* what, const std::function<bool()>& condition) {
      if (!testsupport::eventually(condition)) failed.push_back(what);
    };
    step("awake while playing", [] { return displayKeptAwake(); });
    crash();
    step("a crash rumbles", [] { return padsRumbling(); });
    pressP();
    step("paused: the display may sleep and the pads are still",
         [] { return isPaused() && !displayKeptAwake() && !padsRumbling(); });
    pressP();
    step("awake again on resume", [] { return !isPaused() && displayKeptAwake(); });
    minimise();
    step("minimised: the display may sleep", [] { return !displayKeptAwake(); });
    restore();
    step("awake again on restore", [] { return displayKeptAwake(); });
    crash();
    step("a crash rumbles again", [] { return padsRumbling(); });
    keys[platform::VK_ESCAPE].store(1);
  });
  EXPECT_EQ(runGame(), 0);
  player.join();
  EXPECT_EQ(failed, std::vector<std::string>{});
  const auto reports = messagesTitled("FRAMERATE TEST");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].padsRumbling) << "the pads still rumbled under the report box";
  EXPECT_FALSE(displayKeptAwake()) << "the display is held awake after the run";
}

TEST_F(GameRun, EveryFrameCountedIsAFrameDrawnAndShown) {
  writeSettings(0);
  setenv("TARNAVEL_TIMER_STATS", (dir_ / "stats.txt").c_str(), 1);
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(800));
  EXPECT_EQ(runGame(), 0);
  player.join();
  const long frames = framesInStats(dir_ / "stats.txt");
  EXPECT_GT(frames, 0);
  EXPECT_EQ(frames, platform::headless::windowSystemState().swapCount);
  EXPECT_EQ(platform::headless::windowSystemState().messageWaits, 0);
}

struct NoWindowCase {
  const char* name;
  bool settingsFile;
  Step failing;
  const char* title;
  const char* text;
};

const NoWindowCase NO_WINDOW_CASES[] = {
    // The box says what was refused and what the display offers at that size.
    {"refused display mode", true, Step::ChangeDisplayMode, "SHUTDOWN ERROR",
     "AHH... It blew up creating the window!\n\nThe display does not offer 1024x768 at 75 Hz "
     "(32 bits).\nAt 1024x768 it offers an unreported rate.\nChoose another mode with "
     "\"Tarnavel 3D display mode\" (config)."},
    {"no GL context", true, Step::CreateContext, "SHUTDOWN ERROR",
     "AHH... It blew up creating the window!"},
    {"failed wait for the configuration program", false, Step::WaitForProgram,
     "WAIT FOR CONFIG ERROR", "Error waiting for program to start"},
};

TEST_F(GameRun, WithoutAWindowTheGameLeavesAfterItsMessageWithNoReport) {
  writeStandInConfig();
  for (const NoWindowCase& c : NO_WINDOW_CASES) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "QVX.cfg");
    if (c.settingsFile) writeSettings(2);
    platform::headless::resetWindowSystem();
    platform::headless::clearRecordedMessages();
    platform::headless::failStep(c.failing);

    EXPECT_EQ(runGame(), 2);  // no window: 2
    const auto& messages = platform::headless::recordedMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, c.title);
    EXPECT_EQ(messages[0].text, c.text);
    EXPECT_EQ(stdout_, "");
    EXPECT_TRUE(messagesTitled("FRAMERATE TEST").empty());
    platform::headless::clearStepFailures();
    expectNothingHeld(c.failing == Step::ChangeDisplayMode);
    for (MeshModel** handle : allHandles()) {
      delete *handle;
      *handle = nullptr;
    }
  }
}

// The 1 ms timer thread cannot start: the window closes, the player is told, and the game ends
// with code 3 instead of running a slope that never moves. No report: nothing ran.
TEST_F(GameRun, WhenTheTimerCannotStartTheWindowClosesAndTheGameEndsWithCodeThree) {
  writeSettings(0);
  platform::headless::failStep(Step::StartTimer);
  EXPECT_EQ(runGame(), 3);
  platform::headless::clearStepFailures();
  const auto& messages = platform::headless::recordedMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Error");
  EXPECT_EQ(messages[0].text, "Couldn't start the simulation timer.");
  EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(stdout_, "");
  // The window was open and is released, the desktop's mode back, before the box is shown.
  bool opened = false;
  for (const std::string& line : platform::headless::windowCallLog()) {
    if (line.rfind("createWindow", 0) == 0) opened = true;
  }
  EXPECT_TRUE(opened);
  expectNothingHeld();
  EXPECT_EQ(platform::headless::windowSystemState().swapCount, 0);
}

// --- Ending signals while they are held back ----------------------------------------------

// What a game run in a child process left: its output and how it ended (as waitpid gives it).
struct ChildRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs gameMain in a child process, whose end may be a signal; message boxes show on its
// standard error as "TITLE: TEXT". A child still running after a minute is ended by SIGALRM.
ChildRun runGameInChild(const fs::path& folder) {
  const fs::path outPath = folder / "child.out";
  const fs::path errPath = folder / "child.err";
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(120);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    platform::headless::setMessagesQuiet(false);
    alarm(60);
    char name[] = "tarnavel";
    char* argv[] = {name, nullptr};
    const int code = gameMain(platform::currentInstance(), 1, argv);
    std::fflush(stdout);
    _exit(code);
  }
  ChildRun run;
  EXPECT_GT(child, 0);
  if (child > 0) waitpid(child, &run.status, 0);
  run.out = readWhole(outPath.string());
  run.err = readWhole(errPath.string());
  return run;
}

struct HeldSignalCase {
  const char* name;
  const char* signalName;  // as `kill -s` names it
  int signalNumber;
  bool fails;  // whether `failing` fails
  Step failing;
  bool reported;    // the report line comes out before the end
  const char* box;  // a box shown before the end, or nullptr
};

// The signal comes while the configuration program runs: the game holds ending signals back
// from before it reads the settings, since it may change the display mode next.
const HeldSignalCase HELD_SIGNAL_CASES[] = {
    {"the window opens: the run ends at once, reported", "TERM", SIGTERM, false, Step::StartTimer,
     true, nullptr},
    {"the display mode is refused", "INT", SIGINT, true, Step::ChangeDisplayMode, false,
     "SHUTDOWN ERROR: AHH... It blew up creating the window!"},
    {"the configuration program cannot be waited for", "HUP", SIGHUP, true, Step::WaitForProgram,
     false, "WAIT FOR CONFIG ERROR: Error waiting for program"},
    {"the timer cannot start", "TERM", SIGTERM, true, Step::StartTimer, false, nullptr},
};

// An ending signal that comes while the game holds them back is not lost: it ends the run as
// soon as they are let through again, with the report when a run was played and never with
// the report's box, and the process ends by that signal.
TEST_F(GameRun, AnEndingSignalHeldBackEndsTheRunOnceLetThrough) {
  for (const HeldSignalCase& c : HELD_SIGNAL_CASES) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "QVX.cfg");
    // The configuration program signals the game, its parent, and leaves the settings unwritten
    // (the game then plays in its default mode).
    const fs::path script = dir_ / "config.exe";
    std::ofstream(script) << "#!/bin/sh\nkill -s " << c.signalName << " $PPID\n";
    fs::permissions(script, fs::perms::owner_all);
    platform::headless::resetWindowSystem();
    if (c.fails) platform::headless::failStep(c.failing);
    const ChildRun run = runGameInChild(dir_.path());
    platform::headless::clearStepFailures();

    EXPECT_TRUE(WIFSIGNALED(run.status))
        << "status " << run.status << " (exit " << WEXITSTATUS(run.status) << ")\n"
        << run.out << run.err;
    if (!WIFSIGNALED(run.status)) continue;
    EXPECT_EQ(WTERMSIG(run.status), c.signalNumber) << run.out << run.err;
    EXPECT_EQ(run.out.find("FPS: ") != std::string::npos, c.reported) << run.out;
    EXPECT_EQ(run.err.find("FRAMERATE TEST"), std::string::npos) << run.err;
    if (c.box != nullptr) {
      EXPECT_NE(run.err.find(c.box), std::string::npos) << run.err;
    }
  }
}

// The simulation keeps wall-clock time: a thousand ticks a second. Over a run of three seconds
// with the frame drawn flat out beside it, measured 993 to 999.9 ticks a second (the start and
// the stop cut a tick or two; a wake late by a few milliseconds is made up). This machine, a
// virtual one, is sometimes paused whole by its host under load (gaps of 100 to 102 ms seen by
// a bare real-time thread, 3 in 30 s with both cores busy); the timer then gives up the ticks
// beyond its 100 ms catch-up bound, as it should. So the schedule is checked on the ticks run
// plus those given up, within 2 % (three times the largest shortfall measured: a game at 90 %
// speed falls outside), and the ticks run alone within 10 % (room for three such pauses).
TEST_F(GameRun, TheSimulationRunsAThousandTicksASecond) {
  writeSettings(0);
  const fs::path statsPath = dir_ / "stats.txt";
  setenv("TARNAVEL_TIMER_STATS", statsPath.c_str(), 1);
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(3500));
  EXPECT_EQ(runGame(), 0);
  player.join();
  const double ticks = statsValue(statsPath, "ticks");
  const double skipped = statsValue(statsPath, "skipped_ticks");
  const double seconds = statsValue(statsPath, "timer_seconds");
  ASSERT_GE(seconds, 2.0);
  ASSERT_GE(skipped, 0.0);
  EXPECT_NEAR((ticks + skipped) / seconds, 1000.0, 20.0)
      << ticks << " ticks and " << skipped << " given up in " << seconds << " s";
  EXPECT_GE(ticks / seconds, 900.0) << ticks << " ticks in " << seconds << " s";
}

TEST_F(GameRun, TheTimerStatisticsGoWhereTheEnvironmentSays) {
  writeSettings(0);
  const std::string statsPath = (dir_ / "timer.txt").string();
  setenv("TARNAVEL_TIMER_STATS", statsPath.c_str(), 1);
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(500));
  EXPECT_EQ(runGame(), 0);
  player.join();
  unsetenv("TARNAVEL_TIMER_STATS");

  std::istringstream lines(readWhole(statsPath));
  std::set<std::string> keysSeen;
  std::string key;
  double value = 0;
  double ticks = -1;
  while (lines >> key >> value) {
    keysSeen.insert(key);
    if (key == "ticks") ticks = value;
  }
  for (const char* expected :
       {"ticks", "skipped_ticks", "timer_seconds", "ticks_per_second", "late_p50_us", "late_p99_us",
        "late_max_us", "frames", "frames_per_second", "wakes"}) {
    EXPECT_EQ(keysSeen.count(expected), 1u) << expected;
  }
  EXPECT_GT(ticks, 0);
}

// --- Frame pacing ---------------------------------------------------------------------------

struct PaceCase {
  const char* what;
  std::vector<std::string> options;
  const char* optionsFile;  // Options.cfg's content; null for none
  double framesPerSecond;   // the cap the frames must keep; 0 for flat out
  const char* logLine;      // the log's line on the pace
  const char* errorLine;    // what standard error must say once, or null
};

// The pace each way a player can choose it, and what the run then holds to: the command line
// over the stored choice, a bad stored line costing one line and the default, and a driver
// without vertical sync capped at the display's rate. The headless display reports 60 Hz.
const PaceCase PACE_CASES[] = {
    {"the command line's cap", {"--max-fps", "40"}, nullptr, 40,
     "frame rate: at most 40 frames a second (the command line)", nullptr},
    {"the stored cap", {}, "frame_rate = 25\n", 25, "frame rate: at most 25 frames a second\n",
     nullptr},
    {"the command line over the stored cap", {"--flat-out"}, "frame_rate = 25\n", 0,
     "frame rate: as fast as possible (the command line)", nullptr},
    {"a bad stored value", {}, "# mine\nframe_rate = 5000\n", 0,
     "frame rate: as fast as possible\n", "Options.cfg: line 2: "},
    {"vsync granted", {"--vsync"}, nullptr, 0,
     "frame rate: in step with the display (the command line); swap interval 1 set, 1 read back",
     nullptr},
};

// The game's log in the run's own folder (state/tarnavel/tarnavel.log) while it lives.
class LogInFolder {
 public:
  explicit LogInFolder(const fs::path& folder) {
    if (const char* old = std::getenv("XDG_STATE_HOME")) saved_ = old;
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
  }
  ~LogInFolder() {
    if (saved_.empty()) {
      unsetenv("XDG_STATE_HOME");
    } else {
      setenv("XDG_STATE_HOME", saved_.c_str(), 1);
    }
  }
  LogInFolder(const LogInFolder&) = delete;
  LogInFolder& operator=(const LogInFolder&) = delete;

 private:
  std::string saved_;
};

class PacedGameRun : public GameRun, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PacedGameRun, TheRunKeepsThePaceChosen) {
  const PaceCase& pace = GetParam();
  writeSettings(0);
  if (pace.optionsFile != nullptr) std::ofstream(dir_ / "Options.cfg") << pace.optionsFile;
  const fs::path stats = dir_ / "stats.txt";
  setenv("TARNAVEL_TIMER_STATS", stats.c_str(), 1);
  const LogInFolder logHere(dir_.path());
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(1500));
  EXPECT_EQ(runGame(pace.options, true), 0);
  player.join();
  const double seconds = statsValue(stats, "timer_seconds");
  const double frames = statsValue(stats, "frames");
  ASSERT_GT(seconds, 1.0);
  if (pace.framesPerSecond > 0) {
    // Never more than the cap, and close to it. Two frames of slack: the first is shown at once,
    // and the last as the run ends, without waiting for its time.
    EXPECT_LE(frames, pace.framesPerSecond * seconds + 2.0) << frames << " in " << seconds;
    EXPECT_GE(frames, pace.framesPerSecond * seconds * 0.8) << frames << " in " << seconds;
  } else {
    EXPECT_GT(frames / seconds, 100.0) << "flat out draws as fast as it can";
  }
  const std::string log = readWhole(dir_ / "state" / "tarnavel" / "tarnavel.log");
  EXPECT_NE(log.find(pace.logLine), std::string::npos) << log;
  if (pace.errorLine != nullptr) {
    const size_t said = stderr_.find(pace.errorLine);
    EXPECT_NE(said, std::string::npos) << stderr_;
    EXPECT_EQ(stderr_.find(pace.errorLine, said + 1), std::string::npos) << stderr_;
  }
  if (pace.optionsFile != nullptr) {
    EXPECT_EQ(readWhole(dir_ / "Options.cfg"), pace.optionsFile) << "the game never writes it";
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, PacedGameRun, ::testing::ValuesIn(PACE_CASES),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// A driver with no vertical sync: one line says so, the frames keep the display's rate (or 60
// when the display cannot tell it), and the swaps were never left asking for it.
class UnsyncedGameRun : public GameRun, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    platform::headless::clearStepFailures();
    platform::headless::setDisplayRefreshRate(60);
    GameRun::TearDown();
  }
};

TEST_P(UnsyncedGameRun, TheFramesKeepTheDisplaysRate) {
  const int displayRate = GetParam();
  writeSettings(0);
  platform::headless::failStep(Step::SyncSwaps);
  platform::headless::setDisplayRefreshRate(displayRate);
  const fs::path stats = dir_ / "stats.txt";
  setenv("TARNAVEL_TIMER_STATS", stats.c_str(), 1);
  std::thread player(pressEscapeSoon, std::chrono::milliseconds(1500));
  EXPECT_EQ(runGame({"--vsync"}, true), 0);
  player.join();
  const double cap = displayRate != 0 ? displayRate : 60;
  const std::string said = "the display's vertical sync is not available here; drawing at most " +
                           std::to_string(int(cap)) + " frames a second instead";
  EXPECT_NE(stderr_.find(said), std::string::npos) << stderr_;
  const double seconds = statsValue(stats, "timer_seconds");
  EXPECT_LE(statsValue(stats, "frames"), cap * seconds + 2.0);
  EXPECT_GE(statsValue(stats, "frames"), cap * seconds * 0.8);
  EXPECT_EQ(platform::headless::windowSystemState().swapInterval, 0);
}

// The display at 75 Hz, and one that cannot tell its rate.
INSTANTIATE_TEST_SUITE_P(DisplayRates, UnsyncedGameRun, ::testing::Values(75, 0));

}  // namespace
