// The key codes of the game's key table: Windows virtual-key codes, which the window layer
// translates every platform key event into before it sets keys[code].
#pragma once

#include <cstdint>

constexpr uint8_t KEY_SHIFT = 0x10;     // either Shift key: brake
constexpr uint8_t KEY_ESCAPE = 0x1B;    // end the game
constexpr uint8_t KEY_LEFT = 0x25;      // turn left
constexpr uint8_t KEY_UP = 0x26;        // start skiing, get up after a crash
constexpr uint8_t KEY_RIGHT = 0x27;     // turn right
constexpr uint8_t KEY_DOWN = 0x28;      // brake, with a one-tick pause every 250 ticks
constexpr uint8_t KEY_A = 0x41;         // switch between the four-piece and the single skier
constexpr uint8_t KEY_ADD = 0x6B;       // numeric-pad +: camera closer
constexpr uint8_t KEY_SUBTRACT = 0x6D;  // numeric-pad -: camera farther
