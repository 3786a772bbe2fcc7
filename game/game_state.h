// The shared game state: every mutable variable of a run, as plain globals.
//
// Two threads use it. The timer thread runs simulationTick() every millisecond and holds
// gameLock for the whole tick. The main thread holds gameLock while it scrolls the slope and
// copies what a frame draws, then draws without it. initScene() runs before the timer starts.
// keys and quitRequested are atomics so that the window procedure, the tick and the main loop
// may touch them without the lock.
//
// Units: lengths in tile units (one grid cell is 1 x 1), angles in degrees, scrollOffset in
// tenths of a row, rates per 1 ms tick. Flags hold 0 or 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int GRID_COLUMNS = 39;  // columns 0..38, left to right on screen
constexpr int GRID_ROWS = 30;     // rows 0 (far end, where new rows enter) .. 29 (nearest)
constexpr int SKIER_ROW = 27;     // the row the skier stands in

// Guards every variable below except keys and quitRequested, and the random generator
// (game/random.h).
extern std::mutex gameLock;

// Skier and crash.
extern float skierX;        // lateral position; column = trunc(skierX + 20); -7.5..6.5 while skiing
extern float heading;       // yaw, 0 = straight down, positive = turned left; -90..90
extern float speed;         // scrollOffset units per tick, 0..0.125
extern int16_t skiing;      // 1 while moving down the slope
extern int16_t crashTimer;  // 0 when not crashed; 300 at a crash, counted down to 1
extern float crashTilt;     // fall-over angle, 0 or 1..90
extern int16_t crashCount;  // crashes since the start, saturating at 32767
extern float legYawRight;   // yaw of the leg drawn at +0.063
extern float legYawLeft;    // yaw of the leg drawn at -0.063

// Head look-around.
extern float headPitch;
extern float headYaw;
extern float headPitchTarget;  // whole number in -20..20
extern float headYawTarget;    // whole number in -90..90
extern int16_t lookCountdown;  // ticks the head rests at its targets, 0..299

// View.
extern float cameraDistance;      // 10..20
extern int16_t articulatedSkier;  // 1 four-piece skier, 0 single-piece

// Input latches of the simulation tick.
extern int16_t upLatch;
extern int16_t downHold;
extern int16_t articulatedLatch;
extern int16_t brakeShift;

// Slope. Grids are indexed [column][row].
extern float scrollOffset;   // tenths of a row; the tick adds speed, a frame takes 10 off past 9
extern int16_t rowsCovered;  // rows scrolled since the start, saturating at 32767
extern int16_t tileTree[GRID_COLUMNS][GRID_ROWS];     // 0 none, 1..10 tree type
extern int16_t tileVariant[GRID_COLUMNS][GRID_ROWS];  // snow variant 0..9
extern int16_t pisteEdge[GRID_ROWS];                  // recorded piste edge per row
extern int16_t nextPisteEdge;                         // edge of the next generated row, 9..22

// Shared with the shell, safe from either thread without the lock.
// keys[vk] is 1 while the key with Windows virtual-key code vk is down. Written by the window
// procedure on the main thread, read by the tick. Not cleared by initScene.
extern std::atomic<uint8_t> keys[256];
// keyPressed[vk] is set to 1 by the window procedure with every press of vk, and taken back to
// 0 by the next tick, which counts the key as down for that tick even when it was let go
// meanwhile: a press and release that arrive between two ticks (a slow frame delays the
// messages, so both come in one batch) are still one press. keyPressWaiting says that some
// keyPressed entry may be 1, so that a tick with no press to take reads none of them. Main
// thread writes, timer thread takes.
extern std::atomic<uint8_t> keyPressed[256];
extern std::atomic<bool> keyPressWaiting;
// Set to 1 to end the main loop: by the tick on Escape, by the loop on a quit message.
extern std::atomic<int32_t> quitRequested;

// Adds one to a 16-bit counter of the report, stopping at 32767 instead of wrapping negative.
inline void incrementSaturating(int16_t& counter) {
  if (counter < INT16_MAX) ++counter;
}
