// The one random generator of the game: a linear congruential generator with a 32-bit state,
// seed = seed * 214013 + 2531011 (mod 2^32), each draw giving (seed >> 16) & 0x7FFF.
//
// Drawn by the scene set-up and the slope (main thread) and by the tick (timer thread), always
// under gameLock (game/game_state.h), so a seed and a key sequence replay a run exactly: the
// order of the draws is part of the game's behaviour.
#pragma once

#include <cstdint>

// The generator's state. Guarded by gameLock; the replay driver and the tests set it directly.
extern uint32_t randSeed;

// Starts the sequence over from `seed`. Caller holds gameLock.
void seedRandom(uint32_t seed);
// The next draw, 0..32767. Caller holds gameLock.
int randomDraw();
// A random integer below n: (draw * n) / 32768 in integer arithmetic, so 0..n-1 for n in
// 1..65536. Caller holds gameLock.
int randomBelow(int n);
