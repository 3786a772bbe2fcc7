// The key codes of the game's key table: Windows virtual-key codes, which the window layer
// translates every platform key event into before it sets keys[code]. The keys marked "shell"
// are acted on once per press by the shell (app/shell_keys.cpp); the tick never reads them.
// What each key does, as the player is told, is game/controls.h.
#pragma once

#include <cstdint>

constexpr uint8_t KEY_SHIFT = 0x10;     // either Shift key: brake
constexpr uint8_t KEY_PAUSE = 0x13;     // pause and resume (a pad's Back too): shell
constexpr uint8_t KEY_ESCAPE = 0x1B;    // end the game
constexpr uint8_t KEY_LEFT = 0x25;      // turn left
constexpr uint8_t KEY_UP = 0x26;        // start skiing, get up after a crash
constexpr uint8_t KEY_RIGHT = 0x27;     // turn right
constexpr uint8_t KEY_DOWN = 0x28;      // brake, with a one-tick pause every 250 ticks
constexpr uint8_t KEY_A = 0x41;         // switch between the four-piece and the single skier
constexpr uint8_t KEY_M = 0x4D;         // sound off and on: shell
constexpr uint8_t KEY_P = 0x50;         // pause and resume: shell
constexpr uint8_t KEY_ADD = 0x6B;       // numeric-pad +: camera closer
constexpr uint8_t KEY_SUBTRACT = 0x6D;  // numeric-pad -: camera farther
constexpr uint8_t KEY_F12 = 0x7B;       // save a screenshot: shell
