// Helpers shared by the game core tests: a clean state, key presses, a fixture that drives real
// ticks on an open slope, an independent copy of the random stream, and running replay scripts
// in-process.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "tools/replay/replay_script.h"

// Every game-state variable back to zero, every key up, as at program start.
inline void clearGameState() {
  skierX = heading = speed = crashTilt = legYawRight = legYawLeft = 0.0f;
  skiing = crashTimer = crashCount = 0;
  headPitch = headYaw = headPitchTarget = headYawTarget = 0.0f;
  lookCountdown = 0;
  cameraDistance = 0.0f;
  articulatedSkier = 0;
  upLatch = downHold = articulatedLatch = brakeShift = 0;
  scrollOffset = 0.0f;
  rowsCovered = 0;
  for (auto& column : tileTree)
    for (auto& cell : column) cell = 0;
  for (auto& column : tileVariant)
    for (auto& cell : column) cell = 0;
  for (auto& edge : pisteEdge) edge = 0;
  nextPisteEdge = 0;
  for (auto& key : keys) key.store(0);
  quitRequested.store(0);
  randSeed = 0;
}

// These keys down, every other key up.
inline void holdKeys(std::initializer_list<uint8_t> down) {
  for (auto& key : keys) key.store(0);
  for (uint8_t code : down) keys[code].store(1);
}

inline void clearTrees() {
  for (auto& column : tileTree)
    for (auto& cell : column) cell = 0;
}

// A reset run on a slope without trees, the piste edges put where getting up starts the skier
// at column 20 (skierX 0): the fixture of the tests that drive real ticks.
class OpenSlopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearGameState();
    seedRandom(1);
    resetRunState();
    clearTrees();
    for (auto& edge : pisteEdge) edge = 16;
  }
  static void tick(int n = 1) {
    for (int i = 0; i < n; ++i) simulationTick();
  }
  static void skiAtTopSpeed() {
    skiing = 1;
    speed = TOP_SPEED;
  }
};

// The generator written out again from its definition, to predict draws without touching
// the game's own state.
struct ReferenceStream {
  uint32_t state;
  explicit ReferenceStream(uint32_t seed) : state(seed) {}
  int draw() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
  int below(int n) { return draw() * n / 32768; }
};

// Runs a script in-process (fresh runner) and returns everything it printed. Fails the test
// on a parse error.
inline std::string runReplay(const std::string& text) {
  ReplayScript script;
  std::string error;
  if (!parseReplayScript(text, script, error)) return "PARSE ERROR: " + error;
  std::ostringstream out;
  ReplayRunner runner;
  runner.run(script, out);
  return out.str();
}

// The name=value lines of the last dump in `output`, for scalars; floats keep "0x... value".
inline std::map<std::string, std::string> lastDump(const std::string& output) {
  std::map<std::string, std::string> values;
  const size_t start = output.rfind("--- dump ");
  if (start == std::string::npos) return values;
  std::istringstream in(output.substr(start));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}
