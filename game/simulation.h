// The skier's simulation: one call advances the game by one 1 ms tick.
//
// Locking rule of the game: the timer thread holds gameLock for a whole tick (runLockedTick),
// and the main thread holds it around scrollSlope and around copying what a frame draws. The
// key table and quitRequested are atomics and need no lock.
#pragma once

constexpr float TOP_SPEED = 0.125f;     // the fastest a skier goes, scrollOffset units per tick
constexpr float TURN_RATE = 0.25f;      // degrees a held arrow turns the skier per tick
constexpr float HEADING_RETURN = 0.1f;  // degrees per tick the heading returns toward 0

// One tick: reads the key table, steers, speeds up or brakes the skier, moves it sideways,
// tests its cell for a tree, runs the crash and get-up cycle, moves the head and adds the speed
// to scrollOffset. Does not lock: the caller holds gameLock (or is the only thread running,
// as the replay driver and the tests are). Reads rows 25..27 of tileTree and pisteEdge[27],
// never writes the grid. Rates are per tick; see game/game_state.h for units.
void simulationTick();

// The timer thread's entry: takes gameLock, runs one simulationTick, releases the lock.
void runLockedTick();

// The tick a paused game runs (game/pause.h): takes the presses made since the last tick (while
// paused only Escape's are recorded) and ends the game on Escape, a tap shorter than a tick
// included (watchQuitKey). Touches no simulation state and takes no lock.
// The timer thread (or the replay driver's one thread), which owns the presses a tick takes.
void runPausedTick();

// Escape ends the game: sets quitRequested while Escape is down in the key table or was pressed
// since the tick before. The first step of every tick, paused or not. The timer thread (or the
// replay driver's one thread), after the tick has taken the presses; takes no lock.
void watchQuitKey();
