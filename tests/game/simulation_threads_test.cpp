// The tick on one thread and the frame's scrolling on another, sharing the game state under
// gameLock, as the timer thread and the main thread do. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "game/slope.h"
#include "game/virtual_keys.h"

TEST(GameThreads, TickAndScrollShareTheStateUnderTheLock) {
  constexpr int TICKS = 300000;
  {
    std::lock_guard<std::mutex> lock(gameLock);
    seedRandom(2024);
    resetRunState();
  }
  for (auto& key : keys) key.store(0);
  quitRequested.store(0);
  keys[KEY_UP].store(1);  // held: starts skiing and gets up again after every crash

  std::atomic<bool> done{false};
  std::thread timer([&] {
    for (int i = 0; i < TICKS; ++i) {
      if (i == TICKS - 10) keys[KEY_ESCAPE].store(1);
      runLockedTick();
    }
    done.store(true);
  });

  // The main thread: steer a little, scroll when a row is due and copy what a frame would draw.
  int frames = 0;
  float lastX = 0.0f;
  int16_t lastTrees = 0;
  while (!done.load()) {
    ++frames;
    keys[KEY_LEFT].store((frames / 50) % 3 == 0);
    keys[KEY_RIGHT].store((frames / 50) % 3 == 1);
    std::lock_guard<std::mutex> lock(gameLock);
    scrollSlope();
    lastX = skierX;
    lastTrees = tileTree[20][SKIER_ROW];
    ASSERT_GE(nextPisteEdge, 9);
    ASSERT_LE(nextPisteEdge, 22);
    if (skiing == 1) {
      ASSERT_GE(skierX, -7.5f);
      ASSERT_LE(skierX, 6.5f);
    }
  }
  timer.join();
  (void)lastX;
  (void)lastTrees;

  EXPECT_EQ(quitRequested.load(), 1);
  std::lock_guard<std::mutex> lock(gameLock);
  EXPECT_GT(rowsCovered, 100);
  EXPECT_GE(speed, 0.0f);
  EXPECT_LE(speed, 0.125f);
  for (auto& key : keys) key.store(0);
}
