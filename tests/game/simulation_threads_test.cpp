// The tick on one thread and the frame's scrolling on another, sharing the game state under
// gameLock, as the timer thread and the main thread do. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "game/game_state.h"
#include "game/pause.h"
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

// The pause switch flipped by the main thread (as the window procedure does) while the timer
// thread runs its ticks: a paused tick touches only the atomics, the others the state under the
// lock. At the end, paused, Escape is still seen by the tick.
TEST(GameThreads, PauseFlippedWhileTheTimerTicks) {
  {
    std::lock_guard<std::mutex> lock(gameLock);
    seedRandom(77);
    resetRunState();
  }
  for (auto& key : keys) key.store(0);
  quitRequested.store(0);
  setPaused(false);
  keys[KEY_UP].store(1);

  std::atomic<bool> stop{false};
  std::atomic<long> ticks{0};
  std::atomic<long> simulated{0};
  std::thread timer([&] {
    while (!stop.load()) {
      if (runTimerTick()) simulated.fetch_add(1);
      ticks.fetch_add(1);
    }
  });

  // The presses come once the timer thread runs: its first tick, not yet paused, runs the game.
  // (Started late, it could otherwise sleep through every press.) The limit only keeps a broken
  // tick from hanging the test.
  const auto started = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (simulated.load() == 0 && std::chrono::steady_clock::now() < started) {
    std::this_thread::yield();
  }
  for (int press = 0; press < 20000; ++press) {
    togglePause();
    std::lock_guard<std::mutex> lock(gameLock);
    scrollSlope();
  }
  togglePause();  // an odd number of presses: paused
  EXPECT_TRUE(isPaused());
  keys[KEY_ESCAPE].store(1);
  // Waits for the tick to see it; the limit only keeps a broken tick from hanging the test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (quitRequested.load() == 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::yield();
  }
  stop.store(true);
  timer.join();
  setPaused(false);

  EXPECT_EQ(quitRequested.load(), 1) << "Escape was not seen while paused";
  // Some ticks ran the game and some only watched the keys: a tick that ignored the pause would
  // make every tick a simulated one.
  EXPECT_GT(simulated.load(), 0) << "no tick ran the game";
  EXPECT_LT(simulated.load(), ticks.load()) << "every tick ran the game, paused or not";
  for (auto& key : keys) key.store(0);
}
