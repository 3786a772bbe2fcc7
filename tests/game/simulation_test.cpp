// The simulation tick: keys, speed, heading, side limits, crashes, getting up, the head and
// the camera. Each test starts from a reset run on a slope without trees.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "game/virtual_keys.h"
#include "tests/game/game_test_support.h"

namespace {

class TickTest : public OpenSlopeTest {
 protected:
  static void blockColumn(int column, int row = SKIER_ROW - 2) { tileTree[column][row] = 3; }
};

// --- Keys -------------------------------------------------------------------------------------

TEST_F(TickTest, EscapeRequestsQuit) {
  tick();
  EXPECT_EQ(quitRequested.load(), 0);
  holdKeys({KEY_ESCAPE});
  tick();
  EXPECT_EQ(quitRequested.load(), 1);
  holdKeys({});
  tick();
  EXPECT_EQ(quitRequested.load(), 1);  // nothing in the tick clears it
}

TEST_F(TickTest, UpIsTakenOnceAndAgainEvery250TicksWhileHeld) {
  holdKeys({KEY_UP});
  tick();
  EXPECT_EQ(skiing, 1);
  EXPECT_EQ(upLatch, 2);
  EXPECT_EQ(speed, 0.0001f);
  // Put the skier back to standing: a held key must not be taken again until it repeats.
  skiing = 0;
  speed = 0.0f;
  for (int t = 2; t <= 249; ++t) {
    tick();
    ASSERT_EQ(skiing, 0) << "tick " << t;
    ASSERT_EQ(upLatch, t + 1);
  }
  tick();  // tick 250: the counter passes 250 and wraps
  EXPECT_EQ(upLatch, 0);
  EXPECT_EQ(skiing, 0);
  tick();  // tick 251: the held key is taken as a new press
  EXPECT_EQ(skiing, 1);
  EXPECT_EQ(upLatch, 2);
  holdKeys({});
  tick();
  EXPECT_EQ(upLatch, 0);
}

TEST_F(TickTest, UpWhileMovingDoesNotStartAndIsSpent) {
  speed = 0.01f;  // standing but still sliding: Up is taken and wasted
  holdKeys({KEY_UP});
  tick();
  EXPECT_EQ(skiing, 0);
  EXPECT_EQ(upLatch, 2);
  speed = 0.0f;
  tick(10);
  EXPECT_EQ(skiing, 0);  // still the same press
  holdKeys({});
  tick();
  holdKeys({KEY_UP});
  tick();
  EXPECT_EQ(skiing, 1);
}

TEST_F(TickTest, DownBrakes249TicksThenPausesOne) {
  skiAtTopSpeed();
  holdKeys({KEY_DOWN});
  for (int t = 1; t <= 500; ++t) {
    const float before = speed;
    tick();
    const bool braked = speed < before;
    const bool expectBrake = t % 250 != 0;
    ASSERT_EQ(braked, expectBrake) << "tick " << t;
    ASSERT_EQ(downHold, expectBrake ? (t % 250) + 1 : 0) << "tick " << t;
  }
  EXPECT_EQ(skiing, 1);
}

TEST_F(TickTest, ShiftBrakesEveryTick) {
  skiAtTopSpeed();
  holdKeys({KEY_SHIFT});
  for (int t = 1; t <= 500; ++t) {
    const float before = speed;
    tick();
    ASSERT_LT(speed, before) << "tick " << t;
    ASSERT_EQ(brakeShift, 1);
  }
  holdKeys({});
  tick();
  EXPECT_EQ(brakeShift, 0);
}

TEST_F(TickTest, ASwitchesTheSkierOncePerPress) {
  ASSERT_EQ(articulatedSkier, 1);
  holdKeys({KEY_A});
  tick();
  EXPECT_EQ(articulatedSkier, 0);
  tick(300);
  EXPECT_EQ(articulatedSkier, 0);  // held: no more switching
  holdKeys({});
  tick();
  EXPECT_EQ(articulatedLatch, 0);
  EXPECT_EQ(articulatedSkier, 0);
  holdKeys({KEY_A});
  tick();
  EXPECT_EQ(articulatedSkier, 1);
}

TEST_F(TickTest, CameraZoomStopsAtTenAndTwenty) {
  struct Case {
    uint8_t key;
    float from;
    float afterOne;
  };
  const Case cases[] = {
      {KEY_ADD, 10.005f, 10.0f},       {KEY_ADD, 10.0f, 10.0f},
      {KEY_ADD, 15.0f, 15.0f - 0.01f}, {KEY_SUBTRACT, 19.995f, 20.0f},
      {KEY_SUBTRACT, 20.0f, 20.0f},    {KEY_SUBTRACT, 15.0f, 15.0f + 0.01f},
  };
  for (const Case& c : cases) {
    cameraDistance = c.from;
    holdKeys({c.key});
    tick();
    EXPECT_EQ(cameraDistance, c.afterOne) << "from " << c.from;
  }
  holdKeys({KEY_ADD});
  tick(2000);
  EXPECT_EQ(cameraDistance, 10.0f);
  holdKeys({KEY_SUBTRACT});
  tick(2000);
  EXPECT_EQ(cameraDistance, 20.0f);
}

// --- Speed ------------------------------------------------------------------------------------

TEST_F(TickTest, TopSpeedInThe1250thTick) {
  holdKeys({KEY_UP});
  tick();
  holdKeys({});
  EXPECT_EQ(speed, 0.0001f);
  tick(1248);  // 1249 ticks in all
  EXPECT_LT(speed, 0.125f);
  tick();  // the 1250th
  EXPECT_EQ(speed, 0.125f);
  tick(100);
  EXPECT_EQ(speed, 0.125f);
}

TEST_F(TickTest, BrakingFromTopSpeedStopsAfter1042Ticks) {
  skiAtTopSpeed();
  holdKeys({KEY_SHIFT});
  tick(1041);
  EXPECT_GT(speed, 0.0f);
  tick();
  EXPECT_EQ(speed, 0.0f);
  EXPECT_EQ(skiing, 1);
  // The snowplough turned the legs inward while braking straight down.
  EXPECT_GT(legYawRight, 20.0f);
  EXPECT_LT(legYawLeft, -20.0f);
  holdKeys({});
  tick();
  EXPECT_EQ(speed, 0.0001f);  // no Up needed
}

TEST_F(TickTest, StandingSkierKeepsItsSpeed) {
  speed = 0.0f;
  tick(100);
  EXPECT_EQ(speed, 0.0f);
  EXPECT_EQ(scrollOffset, 0.0f);
}

// --- Heading and legs -------------------------------------------------------------------------

TEST_F(TickTest, TurningMovesHeadingAndLegs) {
  holdKeys({KEY_LEFT});
  tick();
  EXPECT_EQ(heading, 0.25f - 0.1f);
  EXPECT_EQ(legYawRight, 0.125f - 0.05f);
  EXPECT_EQ(legYawLeft, 0.1f - 0.05f);
  clearGameState();
  cameraDistance = 15.0f;
  holdKeys({KEY_RIGHT});
  tick();
  EXPECT_EQ(heading, -0.25f + 0.1f);
  EXPECT_EQ(legYawRight, -0.1f + 0.05f);
  EXPECT_EQ(legYawLeft, -0.125f + 0.05f);
}

TEST_F(TickTest, BothTurnKeysCancel) {
  holdKeys({KEY_LEFT, KEY_RIGHT});
  tick(10);
  EXPECT_EQ(heading, 0.0f);
}

TEST_F(TickTest, HeldTurnHoversBelow45AndSettlesAt89Point9WhenBraking) {
  struct Case {
    uint8_t turn;
    float sign;
  };
  for (const Case& c : {Case{KEY_LEFT, 1.0f}, Case{KEY_RIGHT, -1.0f}}) {
    heading = 0.0f;
    holdKeys({c.turn});
    tick(100);
    EXPECT_NEAR(heading, c.sign * 15.0f, 1e-3);  // 0.15 per tick
    tick(1000);
    for (int t = 0; t < 200; ++t) {
      tick();
      ASSERT_GE(heading * c.sign, 44.64f);
      ASSERT_LE(heading * c.sign, 44.91f);
    }
    holdKeys({c.turn, KEY_SHIFT});
    tick(1000);
    EXPECT_EQ(heading, c.sign * (90.0f - 0.1f));
  }
}

TEST_F(TickTest, HeadingReturnsToZeroWithoutOvershoot) {
  heading = 0.05f;
  tick();
  EXPECT_EQ(heading, 0.0f);
  heading = -0.05f;
  tick();
  EXPECT_EQ(heading, 0.0f);
}

// --- Sideways motion and limits ---------------------------------------------------------------

// The expected step restates the tick's sideways rule (skierX -= speed x 8 x heading x (1/45)
// x 0.0075, one expression) from its description rather than from simulation.cpp, and the
// outcome is checked against the rule's own figure: at top speed and 45 degrees the skier
// crosses 0.0075 tile units per tick.
TEST_F(TickTest, SidewaysStepAtTopSpeed) {
  skiAtTopSpeed();
  heading = 45.1f;
  holdKeys({KEY_SHIFT});  // braking keeps heading from the 45-degree guard
  tick();
  const double h = heading;
  const double s = speed;
  const double expected = -(s * 8.0 * h * (1.0 / 45.0) * 0.0075);
  EXPECT_NEAR(skierX, expected, 1e-8);
  EXPECT_NEAR(skierX, -0.0075, 1e-5);
}

// The sideways step is one expression evaluated in double and rounded once when stored.
// Step by step in single precision it would differ in the last bit for many states; check a
// spread of them, including some where it does. Both expected values are written here from the
// rule's wording ("evaluated as one expression and rounded once"), not copied from
// simulation.cpp: the point is that the code matches the first and not the second, and the
// count of states where the two differ shows the check can tell them apart.
TEST_F(TickTest, SidewaysStepIsRoundedOnce) {
  int differFromSingleSteps = 0;
  for (int i = 0; i < 400; ++i) {
    SetUp();
    skiing = 1;
    speed = 0.001f + 0.0003f * static_cast<float>(i);
    if (speed > 0.12f) speed = 0.12f - 0.0001f * static_cast<float>(i % 7);
    heading = 1.0f + 0.0973f * static_cast<float>(i);
    skierX = (i % 2 == 0) ? 0.0f : -3.0f + 0.01717f * static_cast<float>(i);
    // What the speed change and the heading return leave for the sideways step: one more
    // acceleration, and the heading pulled back by 0.1.
    const float s = speed + 0.0001f;
    const float h = heading - 0.1f;
    const float x = skierX;
    tick();
    const float once = static_cast<float>(static_cast<double>(x) -
                                          static_cast<double>(s) * 8.0 * static_cast<double>(h) *
                                              static_cast<double>(1.0f / 45.0f) *
                                              static_cast<double>(0.0075f));
    volatile float step = s * 8.0f;
    step = step * h;
    step = step * (1.0f / 45.0f);
    step = step * 0.0075f;
    const float singleSteps = x - step;
    ASSERT_EQ(skierX, once) << "case " << i;
    if (singleSteps != once) ++differFromSingleSteps;
  }
  EXPECT_GT(differFromSingleSteps, 0);
}

TEST_F(TickTest, LeftLimitHoldsAndTurnsTheSkierBack) {
  skiAtTopSpeed();
  skierX = -7.5f;
  heading = 40.0f;
  for (int t = 0; t < 5; ++t) {
    const float before = heading;
    tick();
    ASSERT_EQ(skierX, -7.5f);
    ASSERT_EQ(heading, (before - 0.1f) - 0.5f);
  }
}

TEST_F(TickTest, RightLimitHoldsAndTurnsTheSkierBack) {
  skiAtTopSpeed();
  skierX = 6.5f;
  heading = -40.0f;
  const float before = heading;
  tick();
  EXPECT_EQ(skierX, 6.5f);
  EXPECT_EQ(heading, (before + 0.1f) + 0.5f);
}

TEST_F(TickTest, SkiersColumnIsTruncatedTowardZeroInDoublePrecision) {
  struct Case {
    float x;
    int column;
  };
  const Case cases[] = {
      {0.0f, 20},
      {-0.5f, 19},
      {-7.5f, 12},
      {6.5f, 26},
      {0.999f, 20},
      // -2^-24 + 20 rounds to 20 in single precision; the column is still 19.
      {-0x1p-24f, 19},
  };
  for (const Case& c : cases) {
    for (int column = 11; column <= 27; ++column) {
      clearGameState();
      cameraDistance = 15.0f;
      skierX = c.x;
      tileTree[column][SKIER_ROW] = 1;
      tick();
      ASSERT_EQ(crashCount, column == c.column ? 1 : 0) << "x=" << c.x << " column " << column;
    }
  }
}

// --- Crash and get-up -------------------------------------------------------------------------

TEST_F(TickTest, CrashCycleAtTopSpeed) {
  skiAtTopSpeed();
  tileTree[20][SKIER_ROW] = 5;
  tick();
  EXPECT_EQ(crashCount, 1);
  EXPECT_EQ(crashTimer, 299);
  EXPECT_EQ(skiing, 0);
  EXPECT_EQ(crashTilt, 1.0f);
  EXPECT_EQ(speed, 0.125f);

  holdKeys({KEY_LEFT, KEY_RIGHT});  // turning does nothing while crashed
  const float headingAtCrash = heading;
  tick();
  EXPECT_EQ(heading, headingAtCrash);
  holdKeys({});

  // 1250 ticks of sliding in all, crashTimer held at 2 until the speed is 0.
  float scroll = scrollOffset;
  for (int t = 2; t <= 1249; ++t) {
    tick();
    ASSERT_GT(speed, 0.0f) << "tick " << t;
    ASSERT_GT(scrollOffset, scroll);
    scroll = scrollOffset;
    if (t >= 298) {
      ASSERT_EQ(crashTimer, 2) << "tick " << t;
    }
  }
  tick();
  EXPECT_EQ(speed, 0.0f);
  EXPECT_EQ(crashTimer, 1);
  EXPECT_EQ(crashCount, 1);  // the tree is still there, but no second crash
  EXPECT_EQ(crashTilt, 90.0f);
  EXPECT_LT(legYawRight, -55.0f);
  EXPECT_GT(legYawLeft, 55.0f);
}

TEST_F(TickTest, CrashWhileStandingEndsAfter298Ticks) {
  tileTree[20][SKIER_ROW] = 1;
  tick();
  EXPECT_EQ(crashTimer, 299);
  tick(297);
  EXPECT_EQ(crashTimer, 2);
  tick();
  EXPECT_EQ(crashTimer, 1);
  tick(10);
  EXPECT_EQ(crashTimer, 1);  // waits for Up
  EXPECT_EQ(crashCount, 1);
}

TEST_F(TickTest, CrashCountStopsAt32767) {
  crashCount = 32767;
  tileTree[20][SKIER_ROW] = 1;
  tick();
  EXPECT_EQ(crashCount, 32767);
  EXPECT_EQ(crashTimer, 299);
}

TEST_F(TickTest, UpDuringTheCrashIsSpent) {
  tileTree[20][SKIER_ROW] = 1;
  tick();
  holdKeys({KEY_UP});
  tick();  // taken while crashTimer > 1: nothing
  EXPECT_EQ(upLatch, 2);
  tick(240);
  holdKeys({});
  tick();
  tileTree[20][SKIER_ROW] = 0;
  tick(100);
  ASSERT_EQ(crashTimer, 1);
  holdKeys({KEY_UP});
  tick();
  EXPECT_EQ(crashTimer, 0);
  EXPECT_EQ(crashTilt, 0.0f);
  EXPECT_EQ(skiing, 0);
}

TEST_F(TickTest, HoldingUpThroughACrashGetsUpThenSkiesOnRepeats) {
  tileTree[20][SKIER_ROW] = 1;
  tileTree[20][SKIER_ROW - 1] = 1;  // column 20 stays blocked: get up at column 21
  holdKeys({KEY_UP});
  int t = 0;
  int gotUpAt = 0, skiingAt = 0;
  while (t < 2000 && skiingAt == 0) {
    tick();
    ++t;
    if (gotUpAt == 0 && crashTimer == 0) gotUpAt = t;
    if (skiing == 1) skiingAt = t;
  }
  // Tick 1 takes the press (skiing starts) and crashes into the tree; the held key repeats at
  // ticks 251, 501, 751. The repeat at 251 meets crashTimer 50 and is spent; crashTimer is 1
  // from tick 299, so the skier gets up at 501 and starts skiing at 751.
  EXPECT_EQ(gotUpAt, 501);
  EXPECT_EQ(skiingAt, 751);
  EXPECT_EQ(skierX, 1.0f);
  EXPECT_EQ(crashCount, 1);
}

TEST_F(TickTest, GetUpSearchOrder) {
  struct Case {
    const char* what;
    std::initializer_list<int> blocked;  // columns, as offsets from the piste edge
    int row;
    float expectedOffset;  // skierX - x0
  };
  const Case cases[] = {
      {"nothing blocked", {}, 25, 0},
      {"first blocked", {4}, 25, 1},
      {"first blocked in row 26", {4}, 26, 1},
      {"first blocked in row 27", {4}, 27, 1},
      {"second free", {5}, 25, 0},
      {"two blocked", {4, 5}, 25, 2},
      {"three blocked", {4, 5, 6}, 25, 3},
      {"four blocked", {4, 5, 6, 7}, 25, 1},
      {"first and third blocked", {4, 6}, 25, 1},
      {"all but the third", {4, 5, 7}, 25, 2},
      {"row 24 does not count", {4}, 24, 0},
  };
  for (int edge : {9, 16, 22}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", edge " << edge);
      SetUp();
      pisteEdge[SKIER_ROW] = static_cast<int16_t>(edge);
      for (int offset : c.blocked) blockColumn(edge + offset, c.row);
      crashTimer = 1;
      crashTilt = 90.0f;
      legYawRight = -59.0f;
      legYawLeft = 59.0f;
      heading = 12.0f;
      holdKeys({KEY_UP});
      tick();
      const float x0 = static_cast<float>(edge - 16);
      EXPECT_EQ(skierX, x0 + c.expectedOffset);
      EXPECT_EQ(crashTimer, 0);
      EXPECT_EQ(crashTilt, 0.0f);
      EXPECT_EQ(legYawRight, 0.0f);
      EXPECT_EQ(legYawLeft, 0.0f);
      EXPECT_EQ(skiing, 0);
      EXPECT_EQ(speed, 0.0f);
      EXPECT_EQ(heading, 12.0f - 0.1f);  // not touched by the get-up, only by the return
    }
  }
}

TEST_F(TickTest, GetUpWithEverythingBlockedCrashesAgain) {
  for (int offset = 4; offset <= 7; ++offset) tileTree[16 + offset][SKIER_ROW] = 2;
  crashTimer = 1;
  crashCount = 4;
  holdKeys({KEY_UP});
  tick();
  EXPECT_EQ(skierX, 1.0f);
  EXPECT_EQ(crashCount, 5);
  EXPECT_EQ(crashTimer, 299);
  EXPECT_EQ(crashTilt, 1.0f);
}

TEST_F(TickTest, GetUpOffTheGridTreatsOutsideColumnsAsFree) {
  // A damaged edge (never produced by the slope) must not make the search read off the grid.
  pisteEdge[SKIER_ROW] = 200;
  crashTimer = 1;
  holdKeys({KEY_UP});
  tick();
  EXPECT_EQ(skierX, 184.0f);
  EXPECT_EQ(crashTimer, 0);
}

// The stated heading range is -90..90, yet a skier put beyond the right limit by a get-up
// with pisteEdge[27] = 22 and turned fully left leaves its first skiing tick at 90.4.
TEST_F(TickTest, FirstSkiingTickBeyondTheRightLimitLeavesHeadingAt90Point4) {
  pisteEdge[SKIER_ROW] = 22;
  blockColumn(26);
  blockColumn(27);
  blockColumn(28);
  crashTimer = 1;
  heading = 89.9f;
  holdKeys({KEY_UP, KEY_LEFT, KEY_SHIFT});
  tick();
  EXPECT_EQ(skierX, 9.0f);
  holdKeys({KEY_LEFT, KEY_SHIFT});
  tick();
  EXPECT_EQ(heading, 90.0f - 0.1f);
  holdKeys({KEY_UP, KEY_LEFT, KEY_SHIFT});
  tick();
  EXPECT_EQ(skiing, 1);
  EXPECT_EQ(skierX, 6.5f);
  EXPECT_EQ(heading, 90.4f);
}

// --- Head -------------------------------------------------------------------------------------

TEST_F(TickTest, HeadTurnsToItsTargetsRestsThenDrawsNewOnes) {
  headPitch = 0.0f;
  headYaw = 0.0f;
  headPitchTarget = 1.0f;
  headYawTarget = -2.0f;
  lookCountdown = 3;
  tick();
  EXPECT_EQ(headPitch, 0.05f);
  EXPECT_EQ(headYaw, -0.05f);
  int ticks = 1;
  while (headYaw != -2.0f && ticks < 100) {
    tick();
    ++ticks;
  }
  EXPECT_NEAR(ticks, 40, 1);
  EXPECT_EQ(headPitch, 1.0f);
  EXPECT_EQ(lookCountdown, 2);  // the arrival tick already counted one down
  const uint32_t seedBefore = randSeed;
  tick(2);
  EXPECT_EQ(lookCountdown, 0);
  EXPECT_EQ(randSeed, seedBefore);  // resting draws nothing
  tick();
  ReferenceStream s(seedBefore);
  const float pitch = static_cast<float>(s.below(41) - 20);
  const float yaw = static_cast<float>(s.below(181) - 90);
  const int rest = s.below(300);
  EXPECT_EQ(headPitchTarget, pitch);
  EXPECT_EQ(headYawTarget, yaw);
  EXPECT_EQ(lookCountdown, rest);
  EXPECT_EQ(randSeed, s.state);
}

TEST_F(TickTest, NewTargetsEqualToTheAnglesRestAtOnce) {
  // Find a seed whose next targets are where the head already is, with a non-zero rest.
  for (uint32_t seed = 0;; ++seed) {
    ReferenceStream s(seed);
    const float pitch = static_cast<float>(s.below(41) - 20);
    const float yaw = static_cast<float>(s.below(181) - 90);
    const int rest = s.below(300);
    if (rest == 0) continue;
    headPitch = headPitchTarget = pitch;
    headYaw = headYawTarget = yaw;
    lookCountdown = 0;
    randSeed = seed;
    tick();
    EXPECT_EQ(lookCountdown, rest);
    tick();
    EXPECT_EQ(lookCountdown, rest - 1);
    EXPECT_EQ(headPitch, pitch);
    EXPECT_EQ(headYaw, yaw);
    break;
  }
}

// --- Advance ----------------------------------------------------------------------------------

TEST_F(TickTest, EveryTickAddsTheSpeedToTheScroll) {
  skiAtTopSpeed();
  tick(80);
  EXPECT_NEAR(scrollOffset, 10.0f, 1e-4);
  EXPECT_EQ(rowsCovered, 0);  // the tick never scrolls rows itself
}

}  // namespace
