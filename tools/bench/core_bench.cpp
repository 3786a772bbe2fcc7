// Cost of the deterministic core's hot functions: one simulation tick (the timer calls it a
// thousand times a second) and one row of scrolling (at most once per frame). A random draw is
// the peer to compare against.
#include <benchmark/benchmark.h>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "game/slope.h"
#include "game/virtual_keys.h"

// The analyzer takes the `_` of benchmark's `for (auto _ : state)` for a dead store; hence the
// NOLINTs on those loops.
namespace {

void startRun(uint32_t seed) {
  seedRandom(seed);
  resetRunState();
  for (auto& key : keys) key.store(0);
}

void BM_RandomDraw(benchmark::State& state) {
  seedRandom(1);
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores)
  for (auto _ : state) benchmark::DoNotOptimize(randomDraw());
}
BENCHMARK(BM_RandomDraw);

// A played run: Up held (start, get up after crashes), turning left, trees on the slope.
void BM_SimulationTick(benchmark::State& state) {
  startRun(1);
  keys[KEY_UP].store(1);
  keys[KEY_LEFT].store(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    simulationTick();
    benchmark::DoNotOptimize(skierX);
  }
}
BENCHMARK(BM_SimulationTick);

// The same with the timer thread's locking around it (uncontended).
void BM_RunLockedTick(benchmark::State& state) {
  startRun(1);
  keys[KEY_UP].store(1);
  keys[KEY_LEFT].store(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    runLockedTick();
    benchmark::DoNotOptimize(skierX);
  }
}
BENCHMARK(BM_RunLockedTick);

// Every call moves a row: shift 29 rows of the three arrays and generate a new one.
void BM_ScrollSlope(benchmark::State& state) {
  startRun(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    scrollOffset = 9.5f;
    scrollSlope();
    benchmark::DoNotOptimize(tileTree);
  }
}
BENCHMARK(BM_ScrollSlope);

// A frame with no row due: the common case.
void BM_ScrollSlopeNothingDue(benchmark::State& state) {
  startRun(1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    scrollOffset = 4.0f;
    scrollSlope();
    benchmark::DoNotOptimize(scrollOffset);
  }
}
BENCHMARK(BM_ScrollSlopeNothingDue);

}  // namespace

BENCHMARK_MAIN();
