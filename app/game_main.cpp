#include "app/game_main.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/desktop_window.h"
#include "app/display_settings.h"
#include "app/frame_limiter.h"
#include "app/frame_pace.h"
#include "app/game_log.h"
#include "app/game_sound.h"
#include "app/options_file.h"
#include "app/render_window.h"
#include "app/screenshot.h"
#include "game/controls.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/pause.h"
#include "game/scene.h"
#include "game/simulation.h"
#include "platform/console.h"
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
    sayError("tarnavel: " + error + "; the keys are not shown on screen");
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

int formatReport(char* buffer, size_t size, int32_t frames, long wholeSeconds, double exactSeconds,
                 int crashes, int rows) {
  double fps = 0.0;
  if (wholeSeconds > 0) {
    fps = static_cast<double>(frames) / static_cast<double>(wholeSeconds);
  } else if (exactSeconds > 0.0) {
    fps = static_cast<double>(frames) / exactSeconds;
  }
  return std::snprintf(buffer, size, "FPS: %f  Offtas: %d  Distance covered: %d", fps, crashes,
                       rows);
}

namespace {

// The value below which `fraction` (0..1) of `values` lie; 0 for none. Sorts `values`.
double percentile(std::vector<float>& values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size())));
  return values[at];
}

}  // namespace

bool writeTimerStats(const char* path, const platform::TimerStats& stats, double timerSeconds,
                     const LoopFigures& loop) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  int latest = 0;
  for (int i = 0; i < platform::TimerStats::BUCKETS; ++i) {
    if (stats.latenessMicros[i] != 0) latest = i;
  }
  const double seconds = timerSeconds > 0.0 ? timerSeconds : 1.0;
  std::vector<float> frameMillis = loop.frameMillis;
  const double frameP50 = percentile(frameMillis, 0.5);
  const double frameP99 = percentile(frameMillis, 0.99);
  const double frameMax = frameMillis.empty() ? 0.0 : frameMillis.back();
  double drawingMillis = 0.0;
  for (const float millis : frameMillis) drawingMillis += millis;
  const double drawnRate = drawingMillis > 0.0 ? 1000.0 * double(frameMillis.size()) / drawingMillis
                                               : 0.0;
  std::fprintf(file,
               "ticks %llu\nskipped_ticks %llu\ntimer_seconds %.6f\nticks_per_second %.3f\n"
               "late_p50_us %.0f\nlate_p99_us %.0f\nlate_max_us %d\nframes %ld\n"
               "frames_per_second %.3f\nwakes %llu\nframe_p50_ms %.3f\nframe_p99_ms %.3f\n"
               "frame_max_ms %.3f\nframes_per_second_drawing %.3f\ncpu_seconds %.3f\n"
               "cpu_per_second %.4f\n",
               static_cast<unsigned long long>(stats.ticks),
               static_cast<unsigned long long>(stats.skippedTicks), timerSeconds,
               static_cast<double>(stats.ticks) / seconds, stats.latenessPercentile(0.5),
               stats.latenessPercentile(0.99), latest, static_cast<long>(loop.frames),
               static_cast<double>(loop.frames) / seconds,
               static_cast<unsigned long long>(stats.wakes), frameP50, frameP99, frameMax,
               drawnRate, loop.cpuSeconds, loop.cpuSeconds / seconds);
  return std::fclose(file) == 0;
}

namespace {

// The stages of a run, in the order gameMain takes them. Each that can fail shows its own message
// and says so; gameMain then ends with the status the failure names.

// Reads the command line. Empty when the game should play; otherwise the status to end with,
// after the usage, the version or what was wrong has been written. A run, and a command line
// that was wrong (a shortcut's, perhaps, with no terminal to say so), start the log; the usage
// and the version asked for leave the last run's log alone.
std::optional<ExitStatus> readCommandLine(int argc, char* argv[], GameOptions& options) {
  std::string error;
  switch (parseCommandLine(argc, argv, options, error)) {
    case CommandLineResult::Help: sayOut(usageText()); return ExitStatus::Ended;
    case CommandLineResult::Version: sayOut(versionLine()); return ExitStatus::Ended;
    case CommandLineResult::Error:
      startGameLog(platform::logFile(), versionLine());
      sayError("tarnavel: " + error);
      sayError(usageText());
      return ExitStatus::BadCommandLine;
    case CommandLineResult::Play: break;
  }
  startGameLog(platform::logFile(), versionLine());
  return std::nullopt;
}

// The shell's own switches back to the start of a run, the signal handlers in place, and the
// keys of the table of controls handed to the pads.
void resetShell() {
  quitRequested.store(0);
  setPaused(false);
  endingWakeSent.store(false);
  platform::installSignalHandlers();
  platform::setPadKeys(padKeys());
}

// The folder the data is read from, entered (on Windows, the .exe's own, wherever the game was
// started from). When it cannot be, the game tries where it is: a missing model then says so.
void enterDataFolder() {
  std::string error;
  if (!platform::enterDataFolder(error)) sayError("tarnavel: " + error);
}

// Every model, before any window exists. False, after the error box, when one fails to load.
bool loadModels() {
  if (loadSceneModels() == nullptr) return true;
  showGameMessage(MODEL_LOAD_ERROR, "Error", platform::MessageIcon::Error);
  return false;
}

// A display mode as the log names it: "full screen 1024x768, 32 bits, 75 Hz" (or "at the
// display's own rate"), or "a desktop window 1024x768".
std::string modeText(bool full, const platform::DisplayMode& mode) {
  const std::string size = std::to_string(mode.width) + "x" + std::to_string(mode.height);
  if (!full) return "a desktop window " + size;
  return "full screen " + size + ", " + std::to_string(mode.colourBits) + " bits, " +
         (mode.refreshRate == 0 ? std::string("at the display's own rate")
                                : std::to_string(mode.refreshRate) + " Hz");
}

// A string OpenGL gives, or what stands for none.
std::string glText(unsigned name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "(not told)";
}

// The log's lines on the window just opened, which only the log holds: the display mode asked
// and granted, who draws (OpenGL's renderer and version), and the pixel format granted against
// the one asked. A full-screen mode is granted only as asked (platform::changeDisplayMode); a
// desktop window is made at the size asked, which the player may change afterwards.
void logWindow(const GameOptions& options) {
  const bool full = !options.windowed;
  const std::string mode = modeText(full, windowMode);
  logLine("display mode: asked " + mode + "; granted " + mode +
          (full ? "" : " (the display mode left alone)"));
  logLine("OpenGL renderer: " + glText(GL_RENDERER) + "; version " + glText(GL_VERSION) +
          "; vendor " + glText(GL_VENDOR));
  const std::string asked = "asked " + std::to_string(pixelFormat.colourBits) + " colour bits, " +
                            std::to_string(pixelFormat.depthBits) + " depth bits";
  platform::GrantedPixelFormat granted;
  if (!platform::grantedPixelFormat(granted)) {
    logLine("pixel format: not told (" + asked + ")");
    return;
  }
  logLine("pixel format: " + std::to_string(granted.colourBits) + " colour bits, " +
          std::to_string(granted.depthBits) + " depth bits, " +
          (granted.doubleBuffered ? "double-buffered" : "single-buffered") + ", " +
          (granted.genericSoftware
               ? "Microsoft's generic software renderer (no graphics driver serves it)"
               : "not Microsoft's generic software renderer") +
          " (" + asked + ")");
}

// The window, its mode (full screen) and context, and the scene set up in it. From here to the
// end of the run SIGTERM, SIGINT and SIGHUP end the run the way Escape does (and skip the report
// box) instead of ending the process with the mode changed. False when no window could be
// opened: the message has been shown, and there is no loop to run and nothing to report.
bool openWindow(const GameOptions& options, platform::InstanceHandle instance) {
  platform::deferEndingSignals(true);
  const bool opened = options.windowed
                          ? openDesktopWindow(GAME_TITLE, instance, options.windowWidth,
                                              options.windowHeight)
                          : readDisplaySettings(GAME_TITLE, instance);
  if (!opened) {
    platform::deferEndingSignals(false);  // a signal that came meanwhile ends the process now
    return false;
  }
  logWindow(options);
  loadOverlayFont();
  return true;
}

// When the run started, by the calendar (the report's whole seconds) and by the steady clock.
struct RunClock {
  std::time_t startTime = std::time(nullptr);
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  double secondsSoFar() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// Starts the 1 ms tick, then the sound. False when the timer cannot start: the window is
// released and the message shown, since a game with no tick would never move.
bool startSimulation(bool muted) {
  if (!tickTimer.start(onTickTimer, nullptr)) {
    destroyRenderWindow();
    platform::deferEndingSignals(false);
    showGameMessage("Couldn't start the simulation timer.", "Error", platform::MessageIcon::Error);
    return false;
  }
  startGameSound(muted);  // without a sound device: one line, and a silent game
  return true;
}

// The frame pace of this run: the command line's, else the one config stored in Options.cfg, of
// which a bad line costs one line on standard error and the default.
FramePace chosenPace(const GameOptions& options) {
  if (options.paceGiven) return options.pace;
  const OptionsReading reading = readOptionsFile(platform::settingsFile(OPTIONS_FILE_NAME));
  if (!reading.problem.empty()) {
    sayError("tarnavel: " + platform::shownSettingsFile(OPTIONS_FILE_NAME) + ": " +
             reading.problem);
  }
  return reading.pace;
}

// The cap that stands in for a display whose driver gives no vertical sync: the display's own
// rate, or this when it cannot be told.
constexpr int UNTOLD_DISPLAY_RATE = 60;

// Sets the pace up once the window and its context exist, and says in the log what it came to.
// Returns the cap the loop keeps, in frames a second (0: none). In step with the display, the
// driver's vertical sync paces the swaps; where it offers none, one line says so and the cap is
// the display's refresh rate.
int startPacing(const FramePace& pace, bool fromCommandLine) {
  const std::string source = fromCommandLine ? " (the command line)" : "";
  if (pace.kind != PaceKind::Display) {
    logLine("frame rate: " + describePace(pace) + source);
    return pace.kind == PaceKind::Cap ? pace.framesPerSecond : 0;
  }
  const int granted = platform::syncSwapsToDisplay();
  if (granted != 0) {
    logLine("frame rate: " + describePace(pace) + source + "; swap interval " +
            std::to_string(granted) + " set, " + std::to_string(platform::currentSwapInterval()) +
            " read back");
    return 0;
  }
  const int refresh = platform::displayRefreshRate();
  const bool told = refresh >= MIN_FRAME_CAP && refresh <= MAX_FRAME_CAP;
  const int cap = told ? refresh : UNTOLD_DISPLAY_RATE;
  sayError("tarnavel: the display's vertical sync is not available here; drawing at most " +
           std::to_string(cap) + " frames a second instead, " +
           (told ? "the display's rate" : "as the display's rate cannot be told"));
  return cap;
}

// Nanoseconds on the steady clock, the clock the frame limiter keeps its schedule on.
int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int64_t NANOS_PER_TICK = 1000000;

// A steady-clock time for the platform's waits.
std::chrono::steady_clock::time_point steadyTime(int64_t nanos) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos));
}

// What the main loop leaves: the status its quit message carried, and its frames' figures.
struct LoopResult {
  int exitCode = 0;
  LoopFigures figures;
};

// A message taken from the queue: WM_QUIT ends the run with the status it carries, any other
// goes to its window's procedure.
void handleMessage(const platform::Message& message, LoopResult& result) {
  if (message.number == platform::WM_QUIT) {
    quitRequested.store(1);
    result.exitCode = static_cast<int>(message.wParam);
  } else {
    platform::dispatchMessage(message);
  }
}

// Rests until `until` or a message, whichever comes first, keeping the slope moving as the frames
// of a flat-out loop would (a row can be due many times between two frames at a low cap): it
// wakes early when a row may be due, scrolls it, and rests again. For a capped loop's pass whose
// next frame is not yet to be begun.
void restBeforeFrame(int64_t until, int64_t now) {
  const int ticks = scrollSlopeBetweenFrames();
  platform::waitMessageUntil(steadyTime(std::min(until, now + ticks * NANOS_PER_TICK)));
}

// Holds a capped frame, drawn ahead of its time, until it is due to be shown; meanwhile the
// messages are handled (a key is never held up by a frame waiting) and the slope kept moving.
// Returns early when the run should end or the window is minimised.
void holdFrameUntil(int64_t due, LoopResult& result) {
  platform::Message message;
  for (;;) {
    if (quitRequested.load() != 0 || platform::endingSignal() != 0 || appActive == 0) return;
    const int64_t now = steadyNanos();
    if (now >= due) return;
    if (platform::peekMessage(message)) {
      handleMessage(message, result);
      continue;
    }
    restBeforeFrame(due, now);
  }
}

// The main loop, until the run should end. A pass handles one message, or draws and swaps one
// frame, or, while the window is minimised and there is nothing to draw, rests until a message
// comes (the tick wakes it for the end of the run). With a cap (capFramesPerSecond), frames are
// shown on the limiter's schedule: a pass rests until the next frame is to be begun (its due time
// less the lead its drawing and swap need), and the frame drawn is held until it is due. Only
// drawn frames are counted, so the report's rate is the rate the player saw. The time between
// swaps is kept when `timeFrames` (the statistics file) asks for it.
LoopResult runMainLoop(int capFramesPerSecond, bool timeFrames) {
  LoopResult result;
  FrameLimiter limiter;
  FrameLead lead;
  const bool capped = capFramesPerSecond != 0;
  limiter.setRate(capFramesPerSecond, steadyNanos());
  int64_t lastSwap = 0;
  platform::Message message;
  while (quitRequested.load() == 0) {
    rumbleOnCrash();
    updateSoundOutput();  // closed while minimised or paused and faded out, open otherwise
    platform::keepDisplayAwake(appActive != 0 && !isPaused());
    if (platform::endingSignal() != 0) {
      quitRequested.store(1);
      break;
    }
    if (platform::peekMessage(message)) {
      handleMessage(message, result);
      continue;
    }
    if (appActive == 0) {
      tickTimer.setTicksPerWake(RESTING_TICKS_PER_WAKE);
      platform::waitMessage(IDLE_WAIT_MILLIS);
      lastSwap = 0;  // the rest is not a frame's time
      continue;
    }
    tickTimer.setTicksPerWake(1);
    const int64_t begun = steadyNanos();
    if (capped) {
      const int64_t beginAt = limiter.nextFrameDue() - lead.lead();
      if (begun < beginAt) {
        restBeforeFrame(beginAt, begun);
        continue;
      }
    }
    if (renderFrame() == 0) {
      quitRequested.store(1);
      continue;
    }
    finishFrame();
    // A machine that keeps the cap draws the frame ahead of its time and holds it until due. Drawn
    // means drawn: a driver may keep the commands back and draw them in the swap (Mesa's software
    // renderers do), which would then take as unevenly long as the drawing. One that cannot keep
    // the cap shows each frame as soon as it is drawn, as flat out, not slowed by the wait.
    int64_t held = 0;
    if (capped && lead.lead() < limiter.period()) {
      glFinish();
      const int64_t drawn = steadyNanos();
      holdFrameUntil(limiter.nextFrameDue(), result);
      held = steadyNanos() - drawn;
    }
    platform::swapBuffers(deviceContext);
    if (capped) {
      const int64_t shown = steadyNanos();
      lead.frameDrawn(shown - begun - held);
      limiter.frameShown(shown);
    }
    ++result.figures.frames;
    if (timeFrames) {
      const int64_t swapped = steadyNanos();
      if (lastSwap != 0) result.figures.frameMillis.push_back(float(swapped - lastSwap) / 1e6f);
      lastSwap = swapped;
    }
  }
  result.figures.cpuSeconds = platform::processCpuSeconds();
  return result;
}

// Stops the tick, the sound, the pads' motors, the display's wakefulness and the screenshot
// writer (which first writes what is queued). The seconds the timer ran, taken as it stops: the
// timer's statistics are per second of ticking.
double stopSimulation(const RunClock& clock) {
  tickTimer.stop();
  const double timerSeconds = clock.secondsSoFar();
  stopGameSound();
  platform::stopRumble();  // a crash's jolt does not go on through the report box
  platform::keepDisplayAwake(false);
  finishScreenshots();
  return timerSeconds;
}

// The file TARNAVEL_TIMER_STATS names for the timer's and the frames' statistics (the timing
// benchmarks), or null.
const char* timerStatsPath() {
  const char* path = std::getenv("TARNAVEL_TIMER_STATS");
  return path != nullptr && path[0] != '\0' ? path : nullptr;
}

// The timer's statistics, when TARNAVEL_TIMER_STATS names a file.
void writeTimerStatsIfAsked(double timerSeconds, const LoopFigures& loop) {
  const char* statsPath = timerStatsPath();
  if (statsPath == nullptr) return;
  if (!writeTimerStats(statsPath, tickTimer.stats(), timerSeconds, loop)) {
    sayError(std::string("Couldn't write the timer statistics to ") + statsPath);
  }
}

// The report, once the window is gone: its line on standard output, then, unless a signal
// ended the run (the process then ends by that signal here), its box, waited for.
void reportRun(const RunClock& clock, int32_t frames) {
  const long elapsed = static_cast<long>(std::time(nullptr) - clock.startTime);
  const double exact = clock.secondsSoFar();
  int crashes;
  int rows;
  {
    std::lock_guard<std::mutex> lock(gameLock);
    crashes = crashCount;
    rows = rowsCovered;
  }
  char report[1000];
  formatReport(report, sizeof report, frames, elapsed, exact, crashes, rows);
  sayOut(report);
  if (const int signalNumber = platform::endingSignal(); signalNumber != 0) {
    platform::endBySignal(signalNumber);  // everything is released and the report is out
  }
  platform::deferEndingSignals(false);  // the box no longer holds anything up
  showGameMessage(report, "FRAMERATE TEST", platform::MessageIcon::Information);
}

}  // namespace

int gameMain(platform::InstanceHandle instance, int argc, char* argv[]) {
  platform::useParentConsole();  // started from cmd.exe or PowerShell, the lines show there
  GameOptions options;
  if (const auto early = readCommandLine(argc, argv, options)) return static_cast<int>(*early);
  resetShell();
  enterDataFolder();
  if (!loadModels()) return static_cast<int>(ExitStatus::ModelLoadFailed);
  const FramePace pace = chosenPace(options);
  if (!openWindow(options, instance)) return static_cast<int>(ExitStatus::NoWindow);
  const int cap = startPacing(pace, options.paceGiven);
  const RunClock clock;
  if (!startSimulation(options.muted)) return static_cast<int>(ExitStatus::TimerFailed);

  const LoopResult loop = runMainLoop(cap, timerStatsPath() != nullptr);

  const double timerSeconds = stopSimulation(clock);
  destroyRenderWindow();
  writeTimerStatsIfAsked(timerSeconds, loop.figures);
  reportRun(clock, loop.figures.frames);
  endGameLog();
  return loop.exitCode;
}
