// A capped frame rate leaves the game as it is: a ride replayed tick by tick beside a model of the
// main loop ends in the very state, byte for byte, whether the loop draws a frame after every
// tick (flat out, on a machine as fast as can be) or at a cap of 10 to 144 frames a second. The
// model makes the capped loop's own decisions with its own parts (FrameLimiter and
// scrollSlopeBetweenFrames) on a clock counted in ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>

#include "app/frame_limiter.h"
#include "game/game_state.h"
#include "game/scene.h"
#include "game/slope.h"
#include "tools/replay/replay_script.h"

namespace {

constexpr int64_t NANOS_PER_TICK = 1000000;

// A ride of some 25 seconds: skiing at the top speed through the trees and off the piste,
// turns both ways, crashes and getting up, braking.
constexpr const char* RIDE =
    "init 20261214\n"
    "keys UP\n"
    "tick 4000\n"
    "keys UP LEFT\n"
    "tick 700\n"
    "keys UP\n"
    "tick 3000\n"
    "keys UP RIGHT\n"
    "tick 1500\n"
    "keys\n"
    "tick 2000\n"
    "keys UP\n"
    "tick 6000\n"
    "keys DOWN\n"
    "tick 1000\n"
    "keys UP A\n"
    "tick 3000\n"
    "keys UP RIGHT\n"
    "tick 4000\n";

// What a frame does to the game: renderFrame's scroll (the drawing changes nothing).
void frameScroll() {
  std::lock_guard<std::mutex> lock(gameLock);
  scrollSlope();
}

// The main loop after each tick, by kind.
class LoopModel {
 public:
  // framesPerSecond 0: flat out, a frame after every tick. `keepUp` false leaves out the
  // scrolls between frames, to show what they are for.
  LoopModel(int framesPerSecond, bool keepUp) : keepUp_(keepUp) {
    limiter_.setRate(framesPerSecond, 0);
    flatOut_ = framesPerSecond == 0;
  }

  // The loop's passes at `now`, after the tick that ends there, until it rests.
  void passes(int64_t now) {
    if (flatOut_) {
      frameScroll();
      return;
    }
    if (now < wakeAt_) return;  // resting
    if (limiter_.frameDue(now)) {
      limiter_.frameShown(now);
      frameScroll();
    }
    const int ticks = keepUp_ ? scrollSlopeBetweenFrames() : 1;
    wakeAt_ = std::min(limiter_.nextFrameDue(), now + ticks * NANOS_PER_TICK);
  }

 private:
  FrameLimiter limiter_;
  bool flatOut_ = false;
  bool keepUp_ = true;
  int64_t wakeAt_ = 0;
};

// The ride, tick by tick with the loop's passes between, and the final dump.
std::string ride(int framesPerSecond, bool keepUp = true) {
  ReplayScript script;
  std::string error;
  EXPECT_TRUE(parseReplayScript(std::string(RIDE), script, error)) << error;
  ReplayRunner runner;
  LoopModel loop(framesPerSecond, keepUp);
  std::ostringstream out;
  int64_t ticks = 0;
  for (const ReplayOp& op : script.ops) {
    if (op.kind != ReplayOp::Kind::Tick) {
      runner.run(op, out);
      continue;
    }
    ReplayOp one = op;
    one.count = 1;
    for (uint64_t i = 0; i < op.count; ++i) {
      runner.run(one, out);
      loop.passes(++ticks * NANOS_PER_TICK);
    }
  }
  std::ostringstream dump;
  writeDump(dump, 1, runner.ticksSinceInit());
  return dump.str();
}

TEST(PacedReplay, ACappedLoopEndsInTheStateOfAFlatOutOne) {
  const std::string flatOut = ride(0);
  ASSERT_GT(rowsCovered, 100) << "the ride should cover the slope at speed";
  ASSERT_GT(crashCount, 0) << "the ride should meet a tree";
  for (const int cap : {10, 24, 30, 60, 144}) {
    EXPECT_EQ(ride(cap), flatOut) << "capped at " << cap;
  }
}

// Frames alone are too few for the slope: at 10 a second a skier at the top speed (12.5 rows a
// second) outruns the rows they scroll, and at 30 the rows come late against the tick's draws.
TEST(PacedReplay, WithoutTheScrollsBetweenFramesTheRideWouldDiffer) {
  const std::string flatOut = ride(0);
  EXPECT_NE(ride(10, false), flatOut);
  EXPECT_NE(ride(30, false), flatOut);
}

}  // namespace
