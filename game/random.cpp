/*
 * Advances the shared 32-bit generator and yields its upper 15 bits.
 */
#include "game/random.h"

uint32_t randSeed;

void seedRandom(uint32_t seed) { randSeed = seed; }

int randomDraw() {
  randSeed = randSeed * 214013u + 2531011u;
  return static_cast<int>((randSeed >> 16) & 0x7FFF);
}

// With n = 41, the top draw 32767 gives 1343447 / 32768 = 40, so 0..40.
int randomBelow(int n) { return (randomDraw() * n) / 32768; }
