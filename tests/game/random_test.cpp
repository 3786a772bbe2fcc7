// The one random generator: its sequence, its 32-bit wrap and the "random integer below N".
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/random.h"

TEST(RandomGenerator, SeedOneGivesTheClassicSequence) {
  // The well-known first ten values of this linear congruential generator from seed 1.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  seedRandom(1);
  for (int value : expected) EXPECT_EQ(randomDraw(), value);
}

TEST(RandomGenerator, StateIsReadableAndWrapsAt32Bits) {
  seedRandom(1);
  randomDraw();
  EXPECT_EQ(randSeed, 2745024u);  // 1 * 214013 + 2531011
  seedRandom(0xFFFFFFFFu);
  randomDraw();
  EXPECT_EQ(randSeed, 2316998u);  // (2^32 - 1) * 214013 + 2531011 mod 2^32
  const int draw = randomDraw();
  EXPECT_EQ(draw, static_cast<int>((randSeed >> 16) & 0x7FFF));
}

TEST(RandomGenerator, DrawsStayIn15Bits) {
  seedRandom(12345);
  for (int i = 0; i < 100000; ++i) {
    const int v = randomDraw();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(RandomGenerator, BelowScalesTheDraw) {
  struct Case {
    uint32_t seed;
    int n;
    int expected;
  };
  // Seed 1 draws 41, then 18467, then 6334.
  const Case cases[] = {
      {1, 41, 0},      // 41 * 41 / 32768
      {1, 32768, 41},  // the draw itself
      {1, 1, 0},
  };
  for (const Case& c : cases) {
    seedRandom(c.seed);
    EXPECT_EQ(randomBelow(c.n), c.expected) << "n=" << c.n;
  }
  seedRandom(1);
  randomDraw();
  EXPECT_EQ(randomBelow(181), 102);  // 18467 * 181 / 32768 = 102.005...
  EXPECT_EQ(randomBelow(300), 57);   // 6334 * 300 / 32768 = 57.98...
}

TEST(RandomGenerator, BelowNeverReachesN) {
  seedRandom(99);
  for (int i = 0; i < 100000; ++i) {
    const int v = randomBelow(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
  }
}
