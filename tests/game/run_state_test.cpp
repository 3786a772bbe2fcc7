// The start-of-run reset: start values, the three head draws before the slope, repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/slope.h"
#include "game/virtual_keys.h"
#include "tests/game/game_test_support.h"

namespace {

// Every variable the reset sets, made non-zero first so that a missed one shows.
void scribbleOverState() {
  skierX = heading = speed = crashTilt = legYawRight = legYawLeft = 3.0f;
  headPitch = headYaw = 4.0f;
  skiing = crashTimer = crashCount = 7;
  upLatch = downHold = articulatedLatch = brakeShift = 9;
  // articulatedSkier is scribbled to 0 rather than a non-zero value, because the reset sets it to
  // 1.
  articulatedSkier = 0;
  cameraDistance = 11.0f;
  scrollOffset = 8.5f;
  rowsCovered = 1234;
}

}  // namespace

TEST(RunState, StartValues) {
  clearGameState();
  scribbleOverState();
  seedRandom(1);
  resetRunState();
  for (float v : {skierX, heading, speed, crashTilt, legYawRight, legYawLeft, headPitch, headYaw,
                  scrollOffset}) {
    EXPECT_EQ(v, 0.0f);
  }
  for (int16_t v : {skiing, crashTimer, crashCount, upLatch, downHold, articulatedLatch, brakeShift,
                    rowsCovered}) {
    EXPECT_EQ(v, 0);
  }
  EXPECT_EQ(articulatedSkier, 1);
  EXPECT_EQ(cameraDistance, 15.0f);
  // Seed 1 draws 41, 18467, 6334: 41*41/32768 = 0, 18467*181/32768 = 102, 6334*300/32768 = 57.
  EXPECT_EQ(headPitchTarget, -20.0f);
  EXPECT_EQ(headYawTarget, 12.0f);
  EXPECT_EQ(lookCountdown, 57);
}

TEST(RunState, HeadTargetsAreWholeNumbersInRange) {
  // Multiplying the loop counter spreads the 2000 seeds apart instead of trying only small
  // consecutive ones.
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    clearGameState();
    seedRandom(seed * 7919u);
    resetRunState();
    // The targets come from integer draws, so each must equal its own floor.
    ASSERT_EQ(headPitchTarget, std::floor(headPitchTarget));
    // randomBelow(41) yields 0..40, hence -20..20; likewise 0..180 minus 90 gives -90..90.
    ASSERT_GE(headPitchTarget, -20.0f);
    ASSERT_LE(headPitchTarget, 20.0f);
    ASSERT_EQ(headYawTarget, std::floor(headYawTarget));
    ASSERT_GE(headYawTarget, -90.0f);
    ASSERT_LE(headYawTarget, 90.0f);
    ASSERT_GE(lookCountdown, 0);
    ASSERT_LE(lookCountdown, 299);
  }
}

TEST(RunState, SlopeComesFromTheStreamAfterTheThreeHeadDraws) {
  clearGameState();
  seedRandom(555);
  resetRunState();
  // The grids are copied before anything else can draw or overwrite them.
  int16_t trees[GRID_COLUMNS][GRID_ROWS], variants[GRID_COLUMNS][GRID_ROWS];
  std::memcpy(trees, tileTree, sizeof trees);
  std::memcpy(variants, tileVariant, sizeof variants);
  // generateSlope run from the state after three draws must end here too, so the reset draws
  // nothing else.
  const uint32_t seedAfter = randSeed;

  // Three draws on a separate stream from the same seed give the state the slope should start
  // from.
  ReferenceStream s(555);
  s.draw();
  s.draw();
  s.draw();
  // The grid is cleared again so the slope is regenerated onto the same blank state the reset saw.
  clearGameState();
  seedRandom(s.state);
  generateSlope();
  EXPECT_EQ(std::memcmp(trees, tileTree, sizeof trees), 0);
  EXPECT_EQ(std::memcmp(variants, tileVariant, sizeof variants), 0);
  EXPECT_EQ(randSeed, seedAfter);
  EXPECT_EQ(nextPisteEdge >= 9 && nextPisteEdge <= 22, true);
}

TEST(RunState, SameSeedSameRun) {
  clearGameState();
  seedRandom(1700000000);
  resetRunState();
  int16_t trees[GRID_COLUMNS][GRID_ROWS];
  std::memcpy(trees, tileTree, sizeof trees);
  // A second reset from the same seed must rebuild identical trees and head targets.
  const float pitch = headPitchTarget, yaw = headYawTarget;
  clearGameState();
  seedRandom(1700000000);
  resetRunState();
  EXPECT_EQ(std::memcmp(trees, tileTree, sizeof trees), 0);
  EXPECT_EQ(headPitchTarget, pitch);
  EXPECT_EQ(headYawTarget, yaw);
}

TEST(RunState, KeysAndQuitFlagSurviveTheReset) {
  clearGameState();
  // The key table and quit flag belong to the window, so a run reset must not clear them.
  keys[KEY_LEFT].store(1);
  quitRequested.store(1);
  seedRandom(3);
  resetRunState();
  EXPECT_EQ(keys[KEY_LEFT].load(), 1);
  EXPECT_EQ(quitRequested.load(), 1);
}
