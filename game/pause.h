// Pausing: a switch the shell holds beside the simulation, like the quit flag. It is not part of
// the game state (a replay dump does not show it): while it is on, the timer's ticks leave the
// state alone and only watch for Escape, so the run goes on from where it stopped when it is
// switched off again. The ticks skipped meanwhile are not owed: the timer keeps its 1 ms pace
// and nothing catches up on resume.
//
// The switch is an atomic: the window procedure (main thread) flips it, the timer thread reads
// it at the start of each tick.
#pragma once

#include <cstdint>

// Flips the switch: paused to running or running to paused. Called for each press of a pause
// key (P, Pause, a pad's Back), not for its auto-repeat. Main thread; also the replay driver.
// This is the one place the pause state changes. Presses recorded before the pause key and not
// yet taken by a tick (one slow frame can hand Up's press and P's to the window procedure
// together) still act: the next tick runs the simulation with them, and the pause holds from
// the tick after.
void togglePause();

// Records a press of `virtualKey` for the next tick (keyPressed in game/game_state.h). While
// paused only Escape is recorded: other keys tapped while paused are let go of, not kept for
// later, also when the resume comes before the next tick. Main thread: the window procedure,
// for every key-down message (auto-repeat too), after the shell has acted on a pause key.
void recordKeyPress(uint8_t virtualKey);

// Sets the switch: false at the start of a run (the entry routine, a replay's `init`). Any thread.
void setPaused(bool on);

// Whether the game is paused now. Any thread, no lock.
bool isPaused();

// The tick the 1 ms timer runs: while paused only runPausedTick (no lock taken, no state
// touched), otherwise runLockedTick; the first tick after a pause key that came behind other
// presses still runs runLockedTick (see togglePause). Returns true when the simulation advanced
// by one tick.
// Timer thread (or the replay driver's one thread).
bool runTimerTick();
