// The program's life: loading the models, opening the window, the 1 ms simulation timer beside
// the free-running render loop, shutdown and the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/timer.h"
#include "platform/window.h"

// The window's title.
constexpr const char* GAME_TITLE = "Tarnavel 3D";

// How the game ends, as its process exit status. The values are the ones the README and the
// manual page give, and scripts may test them: a command line not understood shares 2 with a
// window that cannot be opened, the usual status of a usage error.
enum class ExitStatus : int {
  Ended = 0,            // the run ended (Escape, the window closed), or --help or --version
  ModelLoadFailed = 1,  // a model failed to load; the error box has been shown, no window opened
  BadCommandLine = 2,   // the usage went to standard error; nothing was loaded
  NoWindow = 2,         // no window could be opened; its message has been shown, no report
  TimerFailed = 3,      // the simulation timer could not start; the window is released again
};

// Runs the whole game, stage by stage: the command line, the models, the window, the simulation
// timer and the sound, the main loop, shutdown and the report. Returns the process exit status
// (ExitStatus; after a normal end, the status the window's quit message carried, 0). Main thread.
// SIGTERM, SIGINT or SIGHUP during the run end it as Escape does; the report line still goes to
// standard output, but no box is shown and the process then ends by that signal (no return).
//
// When the environment variable TARNAVEL_TIMER_STATS names a file, the shutdown also writes the
// tick timer's statistics there (see writeTimerStats), before the report box is shown.
int gameMain(platform::InstanceHandle instance, int argc, char* argv[]);

// The timer thread's callback: one simulation tick under the game lock, or while paused only
// the watch for Escape (runTimerTick).
void onTickTimer(void* user);

// Formats the shutdown report: drawn frames per whole second of the run as "%f", the crashes and
// the rows covered. A run shorter than one whole second divides by its exact length instead
// (and reports 0 for a run of no measurable length), so a short run never divides by zero.
// Returns the length snprintf gives.
int formatReport(char* buffer, size_t size, int32_t frames, long wholeSeconds, double exactSeconds,
                 int crashes, int rows);

// What the main loop measured of its frames, for the statistics file.
struct LoopFigures {
  int32_t frames = 0;              // frames drawn and shown (the report's)
  std::vector<float> frameMillis;  // the time between one frame's swap and the next's, in ms
  double cpuSeconds = 0.0;         // CPU time of the whole process by the end of the loop
};

// Writes the timer's statistics as "key value" lines to `path`: ticks, skipped_ticks,
// timer_seconds (how long the timer ran), ticks_per_second, late_p50_us, late_p99_us,
// late_max_us (the last bucket reads as "1000 or more"), frames, frames_per_second, wakes (the
// timer thread's wake-ups), then the frames' own: frame_p50_ms, frame_p99_ms, frame_max_ms (0
// with fewer than two frames), frames_per_second_drawing (over the frames' own span, from the
// first swap to the last but for rests while minimised), cpu_seconds and cpu_per_second (the
// process's CPU time per second of the timer's). For the timing benchmarks
// (scripts/bench_timing.sh, bench_pacing.sh) and the tests. False when the file cannot be written.
bool writeTimerStats(const char* path, const platform::TimerStats& stats, double timerSeconds,
                     const LoopFigures& loop);
