// The program's life: loading the models, opening the window, the 1 ms simulation timer beside
// the free-running render loop, shutdown and the report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/timer.h"
#include "platform/window.h"

// The window's title.
constexpr const char* GAME_TITLE = "Tarnavel 3D";

// Runs the whole game and returns the process exit code: 0 after a normal end (Escape, or the
// window closed), 1 when a model fails to load, 2 when no window could be opened, 3 when the
// simulation timer cannot be started. The arguments are the command line (app/command_line.h):
// --help prints the usage and returns 0, a command line it does not understand prints the
// usage on standard error and returns 2 before anything is loaded. Main thread.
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
int formatReport(char* buffer, size_t size, int32_t frames, long wholeSeconds,
                 double exactSeconds, int crashes, int rows);

// Writes the timer's statistics as "key value" lines to `path`: ticks, skipped_ticks,
// timer_seconds (how long the timer ran), ticks_per_second, late_p50_us, late_p99_us,
// late_max_us (the last bucket reads as "1000 or more"), frames, frames_per_second. For the
// timing benchmark (scripts/bench_timing.sh). False when the file cannot be written.
bool writeTimerStats(const char* path, const platform::TimerStats& stats, double timerSeconds,
                     int32_t frames);
