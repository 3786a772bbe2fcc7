// Pausing: a switch the shell holds beside the simulation, like the quit flag. It is not part of
// the game state (a replay dump does not show it): while it is on, the timer's ticks leave the
// state alone and only watch for Escape, so the run goes on from where it stopped when it is
// switched off again. The ticks skipped meanwhile are not owed: the timer keeps its 1 ms pace
// and nothing catches up on resume.
//
// The switch is an atomic: the window procedure (main thread) flips it, the timer thread reads
// it at the start of each tick.
#pragma once

// Flips the switch: paused to running or running to paused. Called for each press of a pause
// key (P, Pause, a pad's Back), not for its auto-repeat. Main thread; also the replay driver.
// This is the one place the pause state changes.
void togglePause();

// Sets the switch: false at the start of a run (the entry routine, a replay's `init`). Any thread.
void setPaused(bool on);

// Whether the game is paused now. Any thread, no lock.
bool isPaused();

// The tick the 1 ms timer runs: while paused only runPausedTick (no lock taken, no state
// touched), otherwise runLockedTick. Returns true when the simulation advanced by one tick.
// Timer thread (or the replay driver's one thread).
bool runTimerTick();
