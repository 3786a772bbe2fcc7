// What the game's sound costs. Synthesis: one second of stereo at the game's rate rendered in the
// device's 512-frame buffers through a run of changing states; the "x_real_time" counter is how
// many seconds of sound one second of one core renders (aim: at least 200). Its peer: the same
// buffers filled with silence by memset, the floor of any callback. Crash latency: the real tick
// knocks the skier into a tree and the clock runs until the audio callback hands the device the
// first buffer holding the crash (aim: at most 30 ms with 512-frame buffers at the game's rate).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/game_sound.h"
#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "platform/audio.h"
#include "sound/ski_synth.h"

namespace {

constexpr int BUFFER = 512;

// A second of skiing: speeding up, carving left and right, braking, a crash, a get-up.
sound::SkiSoundInput stateAt(int buffer) {
  sound::SkiSoundInput input;
  input.speedShare = std::min(1.0f, buffer / 40.0f);
  input.turnShare = (buffer / 10) % 2 == 0 ? 0.8f : -0.8f;
  input.braking = buffer > 70 && buffer < 80;
  input.crashes = buffer > 60 ? 1 : 0;
  input.getUps = buffer > 85 ? 1 : 0;
  return input;
}

void BM_SynthesisOneSecond(benchmark::State& state) {
  std::vector<float> out(size_t{2} * BUFFER);
  const int buffers = sound::DEFAULT_SAMPLE_RATE / BUFFER;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    sound::SkiSynth synth;
    for (int b = 0; b < buffers; ++b) {
      synth.render(stateAt(b), out.data(), BUFFER);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["x_real_time"] = benchmark::Counter(
      double(buffers) * BUFFER / sound::DEFAULT_SAMPLE_RATE,
      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SynthesisOneSecond)->Unit(benchmark::kMillisecond);

void BM_SilenceOneSecond(benchmark::State& state) {
  std::vector<float> out(size_t{2} * BUFFER);
  const int buffers = sound::DEFAULT_SAMPLE_RATE / BUFFER;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (int b = 0; b < buffers; ++b) {
      std::memset(out.data(), 0, out.size() * sizeof(float));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["x_real_time"] = benchmark::Counter(
      double(buffers) * BUFFER / sound::DEFAULT_SAMPLE_RATE,
      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SilenceOneSecond)->Unit(benchmark::kMicrosecond);

int64_t nowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One crash per iteration, at a moment unrelated to the device's buffers: a tree is put in the
// skier's cell, the real locked tick counts the crash, and the wait ends when the callback has
// handed the device the buffer that starts its sound. Reports the mean, the 99th percentile and
// the worst in milliseconds.
void BM_CrashLatency(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  seedRandom(1);
  resetRunState();
  if (!startGameSound(false)) {
    state.SkipWithError("no audio device");
    return;
  }
  std::vector<double> latencies;
  uint32_t offset = 1;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    {
      std::lock_guard<std::mutex> lock(gameLock);
      crashTimer = 0;
      crashTilt = 0.0f;
      const int column = int(skierX + 20.0f);
      tileTree[column][SKIER_ROW] = 1;
    }
    const int64_t tick = nowNanos();
    runLockedTick();
    // A crash the callback never hands on ends the benchmark instead of hanging it.
    const int64_t giveUp = tick + int64_t(2'000'000'000);
    while (soundCrashHandedNanos() < tick && nowNanos() < giveUp)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (soundCrashHandedNanos() < tick) {
      state.SkipWithError("the crash never reached the sound within 2 s");
      break;
    }
    latencies.push_back(double(soundCrashHandedNanos() - tick) / 1e6);
    // The next crash a pseudo-random part of a buffer later.
    offset = offset * 1103515245u + 12345u;
    std::this_thread::sleep_for(std::chrono::microseconds(20000 + (offset >> 16) % 11000));
  }
  stopGameSound();
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  double sum = 0.0;
  for (double l : latencies) sum += l;
  state.counters["mean_ms"] = sum / double(latencies.size());
  state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  state.counters["worst_ms"] = latencies.back();
  state.counters["buffer_frames"] = platform::AudioFormat{}.bufferFrames;
}
BENCHMARK(BM_CrashLatency)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
