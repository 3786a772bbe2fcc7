// What the tick hands the sound (game/sound_cues.cpp), driven by real ticks: braking for the
// scrape, the crash and the getting up for their one-shots, the turn's side for the hiss, and
// the speed. Each test starts from a reset run on a slope without trees.
#include "game/sound_cues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "game/virtual_keys.h"
#include "tests/game/game_test_support.h"

namespace {

class SoundCuesTest : public OpenSlopeTest {
 protected:
  // A tree where the skier stands: the next tick knocks the skier over.
  static void treeAhead() { tileTree[20][SKIER_ROW] = 1; }
  static float turnShare() { return soundCues.turnShare.load(); }
  static int braking() { return soundCues.braking.load(); }
};

// The scrape plays while a moving skier brakes, with Down or Shift; not while gliding, standing
// or lying in the snow.
struct BrakeCase {
  const char* name;
  void (*setUp)();
  std::initializer_list<uint8_t> keys;
  bool moving;  // after the tick
  int braking;
};

TEST_F(SoundCuesTest, BrakingReachesTheSoundWhileAMovingSkierBrakes) {
  const BrakeCase cases[] = {
      {"Down at speed", [] { skiAtTopSpeed(); }, {KEY_DOWN}, true, 1},
      {"Shift at speed", [] { skiAtTopSpeed(); }, {KEY_SHIFT}, true, 1},
      {"gliding", [] { skiAtTopSpeed(); }, {}, true, 0},
      {"Down standing", [] {}, {KEY_DOWN}, false, 0},
      {"Shift while crashed, sliding",
       [] {
         skiAtTopSpeed();
         treeAhead();
         tick();
       },
       {KEY_SHIFT},
       true,
       0},
  };
  for (const BrakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.setUp();
    holdKeys(c.keys);
    tick();
    ASSERT_EQ(speed > 0.0f, c.moving);
    EXPECT_EQ(braking(), c.braking);
    EXPECT_EQ(soundCues.speedShare.load(), speed / TOP_SPEED);
  }
}

// The tick's half of "the scrape fades as the skier slows": braking from top speed, every tick
// hands the sound a lower speed with the brake on, and the brake goes off once the skier stands.
TEST_F(SoundCuesTest, BrakingToAStopHandsTheSoundAFallingSpeed) {
  skiAtTopSpeed();
  holdKeys({KEY_SHIFT});
  float last = 1.0f;
  int t = 0;
  for (; t < 5000 && speed > 0.0f; ++t) {
    tick();
    if (speed == 0.0f) break;
    ASSERT_EQ(braking(), 1) << "tick " << t;
    ASSERT_LT(soundCues.speedShare.load(), last) << "tick " << t;
    last = soundCues.speedShare.load();
  }
  ASSERT_EQ(speed, 0.0f) << "the skier never stopped";
  EXPECT_GT(t, 500) << "stopped at once: no fade to hear";
  EXPECT_EQ(soundCues.speedShare.load(), 0.0f);
  EXPECT_EQ(braking(), 0) << "the scrape goes on after the stop";
}

// The crash and the getting up each start their sound once: the tick that knocks the skier
// over counts a crash, the tick that puts the skier back on its feet counts a get-up, and
// nothing in between counts either.
TEST_F(SoundCuesTest, ACrashAndGettingUpAreEachHandedOnce) {
  const uint32_t crashes = soundCues.crashes.load();
  const uint32_t getUps = soundCues.getUps.load();
  treeAhead();
  tick();
  ASSERT_GT(crashTimer, 0);
  EXPECT_EQ(soundCues.crashes.load(), crashes + 1);
  EXPECT_EQ(soundCues.getUps.load(), getUps);
  tileTree[20][SKIER_ROW] = 0;
  tick(400);  // lying in the snow, then waiting for Up
  ASSERT_EQ(crashTimer, 1);
  EXPECT_EQ(soundCues.crashes.load(), crashes + 1);
  EXPECT_EQ(soundCues.getUps.load(), getUps);
  holdKeys({KEY_UP});
  tick();
  ASSERT_EQ(crashTimer, 0);
  EXPECT_EQ(soundCues.getUps.load(), getUps + 1);
  holdKeys({});
  tick(100);
  EXPECT_EQ(soundCues.crashes.load(), crashes + 1);
  EXPECT_EQ(soundCues.getUps.load(), getUps + 1);
}

// The hiss leans to the turn's side: a held Left hands the sound a full turn to the left (+1),
// a held Right a full turn to the right (-1), both or neither no turn.
struct TurnCase {
  const char* name;
  std::initializer_list<uint8_t> keys;
  float share;
};

TEST_F(SoundCuesTest, TheTurnsSideReachesTheSound) {
  const TurnCase cases[] = {{"Left", {KEY_LEFT}, 1.0f},
                            {"Right", {KEY_RIGHT}, -1.0f},
                            {"both", {KEY_LEFT, KEY_RIGHT}, 0.0f},
                            {"neither", {}, 0.0f}};
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    skiAtTopSpeed();
    holdKeys(c.keys);
    for (int t = 1; t <= 100; ++t) {
      tick();
      ASSERT_NEAR(turnShare(), c.share, 0.01f) << "tick " << t;
    }
  }
}

}  // namespace
