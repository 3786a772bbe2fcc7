#include "app/game_main.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/command_line.h"
#include "app/desktop_window.h"
#include "app/display_settings.h"
#include "app/game_sound.h"
#include "app/render_window.h"
#include "app/screenshot.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/pause.h"
#include "game/scene.h"
#include "game/simulation.h"
#include "platform/platform.h"  // the entry routine meets most of the machine: its whole index

namespace {

constexpr const char* MODEL_LOAD_ERROR = "Couldn't load the model data\\model.ms3d";

// While its window is minimised the loop rests until a message comes, or this long at most. A
// run that should end (Escape seen by the tick, an ending signal) wakes it sooner: see
// onTickTimer.
constexpr int IDLE_WAIT_MILLIS = 250;
// Meanwhile the simulation goes on, its ticks run a hundred at a time every 100 ms rather than
// one per millisecond: the same run for a fraction of the wake-ups.
constexpr int RESTING_TICKS_PER_WAKE = 100;

platform::PeriodicTimer tickTimer;
// Set once the tick has woken the resting loop for the end of the run, so it wakes it once.
std::atomic<bool> endingWakeSent{false};

// The text over the scene needs the glyphs; without them the game plays on, silently as to keys.
void loadOverlayFont() {
  std::string error;
  if (!loadHudFont(error)) {
    std::fprintf(stderr, "tarnavel: %s; the keys are not shown on screen\n", error.c_str());
  }
}

// What the shell adds to a drawn frame before it is shown: the keys while the skier stands at
// the start or the pause overlay, then the screenshot F12 asked for (of the frame as shown).
void finishFrame() {
  drawHud(HudView{lastFrameAtStart(), isPaused()});
  captureRequestedScreenshot();
}

}  // namespace

void onTickTimer(void*) {
  runTimerTick();  // while paused only Escape is watched (game/pause.h)
  if ((quitRequested.load() != 0 || platform::endingSignal() != 0) &&
      !endingWakeSent.exchange(true)) {
    platform::wakeMessageWait();
  }
}

int formatReport(char* buffer, size_t size, int32_t frames, long wholeSeconds,
                 double exactSeconds, int crashes, int rows) {
  double fps = 0.0;
  if (wholeSeconds > 0) {
    fps = static_cast<double>(frames) / static_cast<double>(wholeSeconds);
  } else if (exactSeconds > 0.0) {
    fps = static_cast<double>(frames) / exactSeconds;
  }
  return std::snprintf(buffer, size, "FPS: %f  Offtas: %d  Distance covered: %d", fps, crashes,
                       rows);
}

bool writeTimerStats(const char* path, const platform::TimerStats& stats, double timerSeconds,
                     int32_t frames) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  int latest = 0;
  for (int i = 0; i < platform::TimerStats::BUCKETS; ++i) {
    if (stats.latenessMicros[i] != 0) latest = i;
  }
  const double seconds = timerSeconds > 0.0 ? timerSeconds : 1.0;
  std::fprintf(file,
               "ticks %llu\nskipped_ticks %llu\ntimer_seconds %.6f\nticks_per_second %.3f\n"
               "late_p50_us %.0f\nlate_p99_us %.0f\nlate_max_us %d\nframes %ld\n"
               "frames_per_second %.3f\n",
               static_cast<unsigned long long>(stats.ticks),
               static_cast<unsigned long long>(stats.skippedTicks), timerSeconds,
               static_cast<double>(stats.ticks) / seconds, stats.latenessPercentile(0.5),
               stats.latenessPercentile(0.99), latest, static_cast<long>(frames),
               static_cast<double>(frames) / seconds);
  return std::fclose(file) == 0;
}

int gameMain(platform::InstanceHandle instance, int argc, char* argv[]) {
  GameOptions options;
  std::string commandLineError;
  switch (parseCommandLine(argc, argv, options, commandLineError)) {
    case CommandLineResult::Help:
      printUsage(stdout);
      return 0;
    case CommandLineResult::Version:
      printVersion(stdout);
      return 0;
    case CommandLineResult::Error:
      std::fprintf(stderr, "tarnavel: %s\n", commandLineError.c_str());
      printUsage(stderr);
      return EXIT_BAD_USAGE;
    case CommandLineResult::Play:
      break;
  }

  quitRequested.store(0);
  setPaused(false);
  endingWakeSent.store(false);
  platform::installSignalHandlers();

  if (loadSceneModels() != nullptr) {
    platform::showMessageBox(MODEL_LOAD_ERROR, "Error", platform::MessageIcon::Error);
    return 1;
  }

  // From here to the end of the run, SIGTERM, SIGINT and SIGHUP end the run the way Escape does
  // (and skip the report box) instead of ending the process with the mode changed.
  platform::deferEndingSignals(true);
  // Without a window there is no loop to run and nothing to report: the message has been shown.
  const bool opened = options.windowed ? openDesktopWindow(GAME_TITLE, instance,
                                                           options.windowWidth,
                                                           options.windowHeight)
                                       : readDisplaySettings(GAME_TITLE, instance);
  if (!opened) {
    platform::deferEndingSignals(false);  // a signal that came meanwhile ends the process now
    return 2;
  }

  loadOverlayFont();
  const std::time_t startTime = std::time(nullptr);
  const auto startClock = std::chrono::steady_clock::now();
  int32_t frames = 0;
  if (!tickTimer.start(onTickTimer, nullptr)) {
    destroyRenderWindow();
    platform::deferEndingSignals(false);
    platform::showMessageBox("Couldn't start the simulation timer.", "Error",
                             platform::MessageIcon::Error);
    return 3;
  }
  startGameSound(options.muted);  // without a sound device: one line, and a silent game

  // A pass handles one message, or draws and swaps one frame, or, while the window is minimised
  // and there is nothing to draw, rests until a message comes or a few milliseconds pass. Only
  // drawn frames are counted, so the report's rate is the rate the player saw.
  int exitCode = 0;
  platform::Message message;
  while (quitRequested.load() == 0) {
    rumbleOnCrash();
    if (platform::endingSignal() != 0) {
      quitRequested.store(1);
      break;
    }
    if (platform::peekMessage(message)) {
      if (message.number == platform::WM_QUIT) {
        quitRequested.store(1);
        exitCode = static_cast<int>(message.wParam);
      } else {
        platform::dispatchMessage(message);
      }
      continue;
    }
    if (appActive == 0) {
      tickTimer.setTicksPerWake(RESTING_TICKS_PER_WAKE);
      platform::waitMessage(IDLE_WAIT_MILLIS);
      continue;
    }
    tickTimer.setTicksPerWake(1);
    if (renderFrame() == 0) {
      quitRequested.store(1);
      continue;
    }
    finishFrame();
    platform::swapBuffers(deviceContext);
    ++frames;
  }

  tickTimer.stop();
  stopGameSound();
  finishScreenshots();
  const double timerSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startClock).count();
  destroyRenderWindow();

  const long elapsed = static_cast<long>(std::time(nullptr) - startTime);
  const double exact =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startClock).count();
  int crashes;
  int rows;
  {
    std::lock_guard<std::mutex> lock(gameLock);
    crashes = crashCount;
    rows = rowsCovered;
  }
  if (const char* statsPath = std::getenv("TARNAVEL_TIMER_STATS")) {
    if (statsPath[0] != '\0' &&
        !writeTimerStats(statsPath, tickTimer.stats(), timerSeconds, frames)) {
      std::fprintf(stderr, "Couldn't write the timer statistics to %s\n", statsPath);
    }
  }
  char report[1000];
  formatReport(report, sizeof report, frames, elapsed, exact, crashes, rows);
  std::printf("%s\n", report);
  std::fflush(stdout);
  // Ended by a signal: everything is released and the report is out; no box waits for a click,
  // and the process ends by that signal, as the shell that sent it expects.
  if (const int signalNumber = platform::endingSignal(); signalNumber != 0) {
    platform::endBySignal(signalNumber);
  }
  platform::deferEndingSignals(false);  // the box no longer holds anything up
  platform::showMessageBox(report, "FRAMERATE TEST", platform::MessageIcon::Information);
  return exitCode;
}
